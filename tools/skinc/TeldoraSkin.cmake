# Functions that turn skin sources and pictures into what ships beside the
# program. Included from tools/skinc/CMakeLists.txt; CMake functions are
# global, so every folder processed later (data/skins/<name>/, tests/) can
# call them. docs/skin-source.md describes their use.

find_program(TELDORA_RSVG_CONVERT rsvg-convert)

# The dense-screen variants of a picture: the same name with this suffix
# before ".bmp", drawn at that many times the 96 dpi size. A skin loaded at
# scale 2 or 4 takes the matching variant when it exists. (A cache entry,
# so that the functions see it from every folder.)
set(TELDORA_PICTURE_SCALES 2 4 CACHE INTERNAL "Scales of the dense-screen picture variants")

# teldora_picture(SOURCE in.png|in.svg OUTPUT out.bmp [PLAIN]
#                 [SKIP_SCALES n...])
# Converts one picture into a 16-bit bitmap. An SVG is rendered to PNG with
# rsvg-convert at its own size (96 dpi) for OUTPUT, and also at 2 and 4 times
# that size for the variants out@2x.bmp and out@4x.bmp beside it (all three
# are outputs of one rule, so depending on OUTPUT builds them). SKIP_SCALES
# leaves out the variants that come from a source of their own. A PNG is
# converted as it is, without variants. PLAIN writes the pixels without the
# opacity mark (pictures drawn with plain copies or colour-keyed only).
function(teldora_picture)
  cmake_parse_arguments(P "PLAIN" "SOURCE;OUTPUT" "SKIP_SCALES" ${ARGN})
  if(NOT P_SOURCE OR NOT P_OUTPUT)
    message(FATAL_ERROR "teldora_picture needs SOURCE and OUTPUT")
  endif()
  get_filename_component(ext ${P_SOURCE} LAST_EXT)
  string(TOLOWER "${ext}" ext)
  set(flags)
  if(P_PLAIN)
    set(flags --plain)
  endif()
  get_filename_component(out_dir ${P_OUTPUT} DIRECTORY)
  set(outputs ${P_OUTPUT})
  set(pngs ${P_SOURCE})
  if(ext STREQUAL ".svg")
    if(NOT TELDORA_RSVG_CONVERT)
      message(FATAL_ERROR "rsvg-convert (package librsvg2-bin) is needed for ${P_SOURCE}")
    endif()
    string(MD5 tag ${P_OUTPUT})
    get_filename_component(stem ${P_SOURCE} NAME_WE)
    string(REGEX REPLACE "\\.bmp$" "" out_stem ${P_OUTPUT})
    set(pngs)
    set(outputs)
    foreach(zoom 1 ${TELDORA_PICTURE_SCALES})
      if(zoom IN_LIST P_SKIP_SCALES)
        continue()
      endif()
      if(zoom EQUAL 1)
        set(suffix "")
        list(APPEND outputs ${P_OUTPUT})
      else()
        set(suffix "@${zoom}x")
        list(APPEND outputs ${out_stem}${suffix}.bmp)
      endif()
      set(png ${CMAKE_CURRENT_BINARY_DIR}/svg-png/${stem}-${tag}${suffix}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/svg-png
        COMMAND ${TELDORA_RSVG_CONVERT} -f png -z ${zoom} -o ${png} ${P_SOURCE}
        DEPENDS ${P_SOURCE} VERBATIM COMMENT "Rendering ${P_SOURCE} at ${zoom}x")
      list(APPEND pngs ${png})
    endforeach()
  elseif(NOT ext STREQUAL ".png")
    message(FATAL_ERROR "teldora_picture: ${P_SOURCE} is neither .png nor .svg")
  endif()
  set(commands)
  foreach(png bmp IN ZIP_LISTS pngs outputs)
    list(APPEND commands COMMAND teldora-skin picture ${flags} ${png} ${bmp})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    ${commands}
    DEPENDS teldora-skin ${pngs} VERBATIM COMMENT "Converting picture ${P_OUTPUT}")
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
# keeping sub-folders, with the @2x and @4x variants of every SVG beside it.
# A source named <path>@2x or <path>@4x (a hand-drawn variant) takes the
# place of that rendered variant. The skin names its pictures "<name>/<path>"
# without the extension. PLAIN lists pictures (paths relative to PICTURE_DIR,
# with extension) to convert without the opacity mark; their variants follow
# them. Makes the target skin_<name>, part of the default build.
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
  set(stems)
  foreach(picture ${pictures})
    file(RELATIVE_PATH rel ${picture_dir} ${picture})
    string(REGEX REPLACE "\\.[^./]*$" "" stem ${rel})
    list(APPEND stems ${stem})
  endforeach()
  set(plain_stems)
  foreach(rel ${S_PLAIN})
    string(REGEX REPLACE "\\.[^./]*$" "" stem ${rel})
    list(APPEND plain_stems ${stem})
  endforeach()
  foreach(picture ${pictures})
    file(RELATIVE_PATH rel ${picture_dir} ${picture})
    string(REGEX REPLACE "\\.[^./]*$" "" stem ${rel})
    string(REGEX REPLACE "@[0-9]+x$" "" base_stem ${stem})
    set(plain)
    if(rel IN_LIST S_PLAIN OR base_stem IN_LIST plain_stems)
      set(plain PLAIN)
    endif()
    set(skip)
    foreach(scale ${TELDORA_PICTURE_SCALES})
      # A variant has no variants of its own.
      if(NOT stem STREQUAL base_stem OR "${stem}@${scale}x" IN_LIST stems)
        list(APPEND skip ${scale})
      endif()
    endforeach()
    set(bmp ${S_OUTPUT_DIR}/${S_NAME}/${stem}.bmp)
    teldora_picture(SOURCE ${picture} OUTPUT ${bmp} ${plain} SKIP_SCALES ${skip})
    list(APPEND outputs ${bmp})
  endforeach()
  add_custom_target(skin_${S_NAME} ALL DEPENDS ${outputs})
endfunction()
