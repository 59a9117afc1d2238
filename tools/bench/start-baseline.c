/* The yardsticks of the start benchmark (window-start.sh): the least any
 * GLFW + OpenGL 3.2 core program on this machine takes to its first frame.
 *   start-baseline bare   opens the hub's window size, clears, swaps once;
 *   start-baseline quad   the same, and draws one textured, blended quad
 *                         through a shader pair like ImGui's back end (the
 *                         floor of any textured GL3 interface).
 * Prints "first-frame <ns since the epoch>" to standard error once the frame
 * is finished, as the hub does with VANTOREL_FIRST_FRAME_STAMP set, then
 * waits until it is killed. */
#define GLFW_INCLUDE_NONE
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static const char* vertex_source =
    "#version 150\n"
    "uniform mat4 ProjMtx;\n"
    "in vec2 Position; in vec2 UV; in vec4 Color;\n"
    "out vec2 Frag_UV; out vec4 Frag_Color;\n"
    "void main() { Frag_UV = UV; Frag_Color = Color; gl_Position = ProjMtx * vec4(Position.xy, 0, 1); }\n";
static const char* fragment_source =
    "#version 150\n"
    "uniform sampler2D Texture;\n"
    "in vec2 Frag_UV; in vec4 Frag_Color;\n"
    "out vec4 Out_Color;\n"
    "void main() { Out_Color = Frag_Color * texture(Texture, Frag_UV.st); }\n";

static void draw_quad(void) {
  GLuint program = glCreateProgram();
  GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  glShaderSource(shaders[0], 1, &vertex_source, NULL);
  glShaderSource(shaders[1], 1, &fragment_source, NULL);
  for (int i = 0; i < 2; ++i) {
    glCompileShader(shaders[i]);
    glAttachShader(program, shaders[i]);
  }
  glBindAttribLocation(program, 0, "Position");
  glBindAttribLocation(program, 1, "UV");
  glBindAttribLocation(program, 2, "Color");
  glLinkProgram(program);
  glUseProgram(program);
  const float projection[16] = {2.0f / 1110, 0, 0, 0, 0, -2.0f / 750, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(program, "ProjMtx"), 1, GL_FALSE, projection);
  glUniform1i(glGetUniformLocation(program, "Texture"), 0);

  unsigned char pixels[64 * 64 * 4];
  for (int i = 0; i < 64 * 64; ++i) memcpy(pixels + 4 * i, (i / 64 + i % 64) % 2 ? "\x40\x80\xc0\xff" : "\xff\xff\xff\x80", 4);
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

  const float x0 = 455, y0 = 275, x1 = 655, y1 = 475;
  struct { float x, y, u, v; unsigned char c[4]; } vertices[4] = {
      {x0, y0, 0, 0, {255, 255, 255, 255}}, {x1, y0, 1, 0, {255, 255, 255, 255}},
      {x1, y1, 1, 1, {255, 255, 255, 255}}, {x0, y1, 0, 1, {255, 255, 255, 255}}};
  const unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
  GLuint vao, buffers[2];
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof vertices[0], (void*)0);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof vertices[0], (void*)8);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof vertices[0], (void*)16);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
}

int main(int argc, char** argv) {
  const int quad = argc > 1 && strcmp(argv[1], "quad") == 0;
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(1110, 750, "start baseline", NULL, NULL);
  if (window == NULL) return 1;
  glfwMakeContextCurrent(window);
  glViewport(0, 0, 1110, 750);
  glClearColor(0.96f, 0.96f, 0.97f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (quad) draw_quad();
  glfwSwapBuffers(window);
  glFinish();
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  fprintf(stderr, "first-frame %lld%09ld\n", (long long)t.tv_sec, t.tv_nsec);
  while (!glfwWindowShouldClose(window)) glfwWaitEvents();
  glfwTerminate();
  return 0;
}
