# Functions that turn skin sources and pictures into what ships beside the
# program. Included from tools/skinc/CMakeLists.txt; CMake functions are
# global, so every folder processed later (data/skins/<name>/, tests/) can
# call them. docs/skin-source.md describes their use.

find_program(TELDORA_RSVG_CONVERT rsvg-convert)

# teldora_picture(SOURCE in.png|in.svg OUTPUT out.bmp [PLAIN])
# Converts one picture into a 16-bit bitmap. An SVG is first rendered to PNG
# at its own size (96 dpi) with rsvg-convert. PLAIN writes the pixels without
# the opacity mark (pictures drawn with plain copies or colour-keyed only).
function(teldora_picture)
  cmake_parse_arguments(P "PLAIN" "SOURCE;OUTPUT" "" ${ARGN})
  if(NOT P_SOURCE OR NOT P_OUTPUT)
    message(FATAL_ERROR "teldora_picture needs SOURCE and OUTPUT")
  endif()
  get_filename_component(ext ${P_SOURCE} LAST_EXT)
  string(TOLOWER "${ext}" ext)
  set(png ${P_SOURCE})
  if(ext STREQUAL ".svg")
    if(NOT TELDORA_RSVG_CONVERT)
      message(FATAL_ERROR "rsvg-convert (package librsvg2-bin) is needed for ${P_SOURCE}")
    endif()
    string(MD5 tag ${P_OUTPUT})
    get_filename_component(stem ${P_SOURCE} NAME_WE)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/svg-png/${stem}-${tag}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/svg-png
      COMMAND ${TELDORA_RSVG_CONVERT} -f png -o ${png} ${P_SOURCE}
      DEPENDS ${P_SOURCE} VERBATIM COMMENT "Rendering ${P_SOURCE}")
  elseif(NOT ext STREQUAL ".png")
    message(FATAL_ERROR "teldora_picture: ${P_SOURCE} is neither .png nor .svg")
  endif()
  set(flags)
  if(P_PLAIN)
    set(flags --plain)
  endif()
  get_filename_component(out_dir ${P_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND teldora-skin picture ${flags} ${png} ${P_OUTPUT}
    DEPENDS teldora-skin ${png} VERBATIM COMMENT "Converting picture ${P_OUTPUT}")
endfunction()

# teldora_compile_skin(SOURCE skin.tskin OUTPUT out.skin)
# Compiles one skin source into a binary skin.
function(teldora_compile_skin)
  cmake_parse_arguments(S "" "SOURCE;OUTPUT" "" ${ARGN})
  if(NOT S_SOURCE OR NOT S_OUTPUT)
    message(FATAL_ERROR "teldora_compile_skin needs SOURCE and OUTPUT")
  endif()
  get_filename_component(out_dir ${S_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${S_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND teldora-skin compile ${S_SOURCE} ${S_OUTPUT}
    DEPENDS teldora-skin ${S_SOURCE} VERBATIM COMMENT "Compiling skin ${S_OUTPUT}")
endfunction()

# teldora_add_skin(NAME name SOURCE skin.tskin
#                  [PICTURE_DIR dir] [PLAIN pictures...] [OUTPUT_DIR dir])
# Builds <OUTPUT_DIR>/<name>.skin (OUTPUT_DIR defaults to the program's
# skins/bin) and converts every .png and .svg under PICTURE_DIR (default:
# the pictures/ folder beside the source) into <OUTPUT_DIR>/<name>/<path>.bmp,
# keeping sub-folders. The skin names its pictures "<name>/<path>" without
# the extension. PLAIN lists pictures (paths relative to PICTURE_DIR, with
# extension) to convert without the opacity mark. Makes the target
# skin_<name>, part of the default build.
function(teldora_add_skin)
  cmake_parse_arguments(S "" "NAME;SOURCE;PICTURE_DIR;OUTPUT_DIR" "PLAIN" ${ARGN})
  if(NOT S_NAME OR NOT S_SOURCE)
    message(FATAL_ERROR "teldora_add_skin needs NAME and SOURCE")
  endif()
  get_filename_component(source ${S_SOURCE} ABSOLUTE)
  if(NOT S_PICTURE_DIR)
    get_filename_component(S_PICTURE_DIR ${source} DIRECTORY)
    set(S_PICTURE_DIR ${S_PICTURE_DIR}/pictures)
  endif()
  get_filename_component(picture_dir ${S_PICTURE_DIR} ABSOLUTE)
  if(NOT S_OUTPUT_DIR)
    set(S_OUTPUT_DIR ${TELDORA_BIN}/skins/bin)
  endif()
  set(outputs ${S_OUTPUT_DIR}/${S_NAME}.skin)
  teldora_compile_skin(SOURCE ${source} OUTPUT ${S_OUTPUT_DIR}/${S_NAME}.skin)
  file(GLOB_RECURSE pictures CONFIGURE_DEPENDS ${picture_dir}/*.png ${picture_dir}/*.svg)
  foreach(picture ${pictures})
    file(RELATIVE_PATH rel ${picture_dir} ${picture})
    string(REGEX REPLACE "\\.[^./]*$" "" stem ${rel})
    set(plain)
    if(rel IN_LIST S_PLAIN)
      set(plain PLAIN)
    endif()
    set(bmp ${S_OUTPUT_DIR}/${S_NAME}/${stem}.bmp)
    teldora_picture(SOURCE ${picture} OUTPUT ${bmp} ${plain})
    list(APPEND outputs ${bmp})
  endforeach()
  add_custom_target(skin_${S_NAME} ALL DEPENDS ${outputs})
endfunction()
