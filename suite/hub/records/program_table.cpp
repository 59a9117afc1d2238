/*
 * Holds the fixed table of the sixteen programs, each row with id, display name, monthly price,
 * accent colour, category, description, executable name and monogram, and looks rows up by id. The
 * array's type fixes its size at program_count rows, and the row order is the order every caller
 * walks. Every id in the table is distinct, so the first match in find_program is the only one.
 * Two rows name an executable without the vantorel- prefix.
 */
#include "records/program_table.h"

namespace vantorel {

// clang-format off
const std::array<ProgramInfo, program_count> program_table = {{
  {"paint",   "Paint",            690,  0xc2410c, "Графика",  "Рисование кистями по холсту, слои и поддержка графического планшета.", "vantorel-paint",  "Pt"},
  {"vector",  "Vector",           790,  0x7e2845, "Графика",  "Векторные иллюстрации, логотипы и схемы с точными кривыми.",         "vantorel-vector", "Vc"},
  {"photo",   "Photo",            890,  0x1d4ed8, "Фото",     "Ретушь и обработка фотографий слоями, масками и кистями.",           "vantorel-photo",  "Ph"},
  {"develop", "Develop",          590,  0x0e7490, "Фото",     "Проявка снимков RAW, каталог фотографий и пакетный экспорт.",        "vantorel-develop","Dv"},
  {"layout",  "Layout",           790,  0x4d7c0f, "Вёрстка",  "Вёрстка журналов, буклетов и книг с мастер-страницами.",             "vantorel-layout", "Ly"},
  {"glyph",   "Glyph",            490,  0x6d28d9, "Вёрстка",  "Создание и правка шрифтов: контуры, кернинг и экспорт.",             "vantorel-glyph",  "Gl"},
  {"motion",  "Motion",           990,  0xbe185d, "Видео",    "Анимация и моушн-дизайн на таймлайне с ключевыми кадрами.",          "vantorel-motion", "Mo"},
  {"montage", "Montage",          1190, 0xb45309, "Видео",    "Монтаж видео на нескольких дорожках с цветокоррекцией.",             "vantorel-montage","Mt"},
  {"sound",   "Sound",            690,  0x0f766e, "Звук",     "Запись, чистка и сведение звука для видео и подкастов.",             "vantorel-sound",  "Sd"},
  {"rhythm",  "Rhythm",           590,  0x9333ea, "Звук",     "Секвенсор и сэмплер для сочинения музыки.",                          "vantorel-rhythm", "Rh"},
  {"sculpt",  "Sculpt",           1290, 0x475569, "3D",       "Моделирование и цифровая скульптура трёхмерных объектов.",           "vantorel-sculpt", "Sc"},
  {"render",  "Render",           990,  0xa16207, "3D",       "Фотореалистичный рендеринг сцен со светом и материалами.",           "vantorel-render", "Rn"},
  {"comic",   "Comic",            490,  0xdc2626, "Графика",  "Раскадровки и комиксы: панели, реплики и тушь.",                     "vantorel-comic",  "Cm"},
  {"proto",   "Proto",            690,  0x2563eb, "Дизайн",   "Прототипы интерфейсов и сайтов с переходами между экранами.",        "vantorel-proto",  "Pr"},
  {"ortica",  "Ortica",           390,  0x15803d, "Дизайн",   "Доска идей и мудборды для совместной работы над проектом.",          "ortica",          "Or"},
  {"tessaly", "Tessaly",          290,  0xc026d3, "Дизайн",   "Подбор цветовых палитр и гармоний с экспортом в другие программы.",  "tessaly",         "Ts"},
}};
// clang-format on

const ProgramInfo* find_program(std::string_view id) {
  // A linear scan over the sixteen rows; ids compare byte for byte, so an id with other letter
  // case or extra spaces finds nothing.
  for (const auto& row : program_table) {
    // The pointer is into the static table, so it stays valid for the whole run of the program.
    if (row.id == id) return &row;
  }
  // Any id outside the table gives nullptr, so callers must check the result before using it.
  return nullptr;
}

}  // namespace vantorel
