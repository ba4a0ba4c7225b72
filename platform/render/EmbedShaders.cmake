# Writes a C++ source holding the built-in shader files as text.
# cmake -DOUTPUT=file.cpp -DSOURCE_DIR=dir -P EmbedShaders.cmake
file(GLOB INPUTS ${SOURCE_DIR}/*.shader ${SOURCE_DIR}/*.glsl ${SOURCE_DIR}/*.compute)
list(SORT INPUTS)
set(body "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} text)
  string(APPEND body "    {\"Engine/${name}\", R\"DZSRC(${text})DZSRC\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from platform/render/shaders at build time; edit those files instead.
#include \"platform/render/BuiltinShaders.h\"

namespace platform {

namespace {
struct Entry {
    std::string_view path;
    std::string_view text;
};
const Entry entries[] = {
${body}};
}  // namespace

const std::string_view* BuiltinSource(std::string_view path) {
    for (const Entry& e : entries)
        if (e.path == path) return &e.text;
    return nullptr;
}

}  // namespace platform
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
