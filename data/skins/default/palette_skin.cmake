# The two shipped skins, "Daylight" (default) and "Night", share one layout:
# the skin source in layout/ (one file per screen or group of nodes, joined
# in the order of their names) and the SVG pictures in pictures/ name their
# colours as
# @ROLE@ (a colour for the skin source, "(R, G, B)") and @ROLE_HEX@ (the same
# for SVG, "#RRGGBB") and the skin's own picture folder as @SKIN@. Each skin
# sets the nine palette roles and calls teldora_palette_skin; the sources are
# written into the build folder and compiled from there.

set(TELDORA_PALETTE_SKIN_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TELDORA_PALETTE_ROLES PAGE SURFACE TEXT SECONDARY DIVIDER ACCENT ACCENT_PRESSED CALL MISSED
    CACHE INTERNAL "Colour roles of the shipped skins' palette")

# teldora_palette_skin(NAME name ROLE r,g,b ...) for every role above.
function(teldora_palette_skin)
  cmake_parse_arguments(S "" "NAME;${TELDORA_PALETTE_ROLES}" "" ${ARGN})
  set(SKIN ${S_NAME})
  foreach(role ${TELDORA_PALETTE_ROLES})
    if(NOT S_${role})
      message(FATAL_ERROR "teldora_palette_skin ${S_NAME}: no colour for ${role}")
    endif()
    string(REPLACE "," ";" rgb "${S_${role}}")
    list(GET rgb 0 r)
    list(GET rgb 1 g)
    list(GET rgb 2 b)
    set(${role} "(${r}, ${g}, ${b})")
    set(hex "#")
    foreach(c ${r} ${g} ${b})
      math(EXPR c "${c}" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x" "" c ${c})
      string(LENGTH "${c}" n)
      if(n EQUAL 1)
        set(c "0${c}")
      endif()
      string(APPEND hex ${c})
    endforeach()
    set(${role}_HEX ${hex})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/source)
  file(GLOB parts CONFIGURE_DEPENDS ${TELDORA_PALETTE_SKIN_DIR}/layout/*.tskin.in)
  list(SORT parts)
  set(source)
  foreach(part ${parts})
    file(READ ${part} text)
    string(APPEND source "${text}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${part})
  endforeach()
  file(CONFIGURE OUTPUT ${out}/${S_NAME}.tskin CONTENT "${source}" @ONLY)
  file(GLOB pictures CONFIGURE_DEPENDS ${TELDORA_PALETTE_SKIN_DIR}/pictures/*.svg)
  set(plain)
  foreach(picture ${pictures})
    get_filename_component(name ${picture} NAME)
    configure_file(${picture} ${out}/pictures/${name} @ONLY)
    # Every picture is crisp with the colour key around it, except the key
    # highlight, which is a translucent tint drawn at the three-quarter level.
    if(NOT name STREQUAL "highlight.svg")
      list(APPEND plain ${name})
    endif()
  endforeach()
  teldora_add_skin(NAME ${S_NAME} SOURCE ${out}/${S_NAME}.tskin PICTURE_DIR ${out}/pictures
                   PLAIN ${plain})
endfunction()
