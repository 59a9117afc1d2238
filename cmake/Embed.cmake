# vantorel_embed(<out-var> <symbol> <input-file>)
# Turns a file into a C++ source that defines
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
# (inside namespace vantorel::assets) and appends the generated source to <out-var>.
# The data ends with an extra zero byte that <symbol>_size does not count, so text
# assets can be read as C strings too.
function(vantorel_embed out_var symbol input)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND vantorel-embed ${symbol} ${input} ${output}
    DEPENDS vantorel-embed ${input}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  set(${out_var} ${${out_var}} ${output} PARENT_SCOPE)
endfunction()
