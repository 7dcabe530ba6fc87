# The program's images and the dark style sheet, built into resources that every program linking
# mirovane_core carries.
#
# - Icons: resources/icons.map names each icon; our tool renders breeze, breeze-dark and our own
#   drawings into the build tree (never into the sources) and writes a resource collection for them.
#   It runs again only when the map, a drawing, a used theme icon or the tool itself changes.
# - Dark style sheet: taken as installed by Debian's python3-qdarkstyle, at ":/qdarkstyle/style.qss",
#   with its images under the prefix that its url(...) entries name.
#
# The compiled resources form an object library whose objects are linked straight into every
# executable: in a static library nothing refers to their registration code, and the linker would
# drop them.

find_package(Qt5 5.15 REQUIRED COMPONENTS Svg)
# Depfile paths are taken relative to the build tree, as Ninja wants them.
cmake_policy(SET CMP0116 NEW)

set(MIROVANE_BREEZE_DIR /usr/share/icons/breeze CACHE PATH "The breeze icon theme (light icons)")
set(MIROVANE_BREEZE_DARK_DIR /usr/share/icons/breeze-dark CACHE PATH "The breeze-dark icon theme (dark icons)")
find_path(MIROVANE_QDARKSTYLE_DIR darkstyle.qss
  PATHS /usr/lib/python3/dist-packages/qdarkstyle/dark
  NO_DEFAULT_PATH
  DOC "The dark style of python3-qdarkstyle")
foreach(dir MIROVANE_BREEZE_DIR MIROVANE_BREEZE_DARK_DIR)
  if(NOT EXISTS ${${dir}}/index.theme)
    message(FATAL_ERROR "${dir} (${${dir}}) holds no icon theme: run scripts/deps (breeze-icon-theme).")
  endif()
endforeach()
if(NOT MIROVANE_QDARKSTYLE_DIR)
  message(FATAL_ERROR "The dark style sheet of python3-qdarkstyle is missing: run scripts/deps.")
endif()

set(resources_dir ${CMAKE_SOURCE_DIR}/resources)
set(generated_dir ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${generated_dir})

# A build tool of ours; it needs nothing of the program.
add_executable(mirovane_iconrender ${resources_dir}/tools/iconrender.cpp)
set_target_properties(mirovane_iconrender PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(mirovane_iconrender PRIVATE Qt5::Gui Qt5::Svg)

add_custom_command(
  OUTPUT ${generated_dir}/icons.qrc
  COMMAND mirovane_iconrender
    --map ${resources_dir}/icons.map
    --breeze ${MIROVANE_BREEZE_DIR}
    --breeze-dark ${MIROVANE_BREEZE_DARK_DIR}
    --drawn ${resources_dir}/drawn
    --out ${generated_dir}/icons
    --qrc ${generated_dir}/icons.qrc
    --depfile ${generated_dir}/icons.d
  DEPENDS mirovane_iconrender ${resources_dir}/icons.map
  DEPFILE ${generated_dir}/icons.d
  COMMENT "Rendering icons"
  VERBATIM)

# Every rendering writes the collection anew, so rcc follows it. PNG data gains nothing from compression.
add_custom_command(
  OUTPUT ${generated_dir}/qrc_icons.cpp
  COMMAND Qt5::rcc --name mirovane_icons --no-compress
    -o ${generated_dir}/qrc_icons.cpp ${generated_dir}/icons.qrc
  DEPENDS ${generated_dir}/icons.qrc
  COMMENT "Compiling icon resources"
  VERBATIM)

# The style sheet and its images, listed from the installed package.
file(GLOB qdarkstyle_images RELATIVE ${MIROVANE_QDARKSTYLE_DIR} ${MIROVANE_QDARKSTYLE_DIR}/rc/*.png)
list(SORT qdarkstyle_images)
file(STRINGS ${MIROVANE_QDARKSTYLE_DIR}/darkstyle.qss qdarkstyle_urls REGEX "url\\(")
set(qdarkstyle_prefix "")
foreach(line ${qdarkstyle_urls})
  if(line MATCHES "url\\(\"?:/([^\"]*)/rc/[^\"/]*\"?\\)")
    set(qdarkstyle_prefix ${CMAKE_MATCH_1})
    break()
  endif()
endforeach()
if(NOT qdarkstyle_prefix)
  message(FATAL_ERROR "Cannot tell the image prefix of ${MIROVANE_QDARKSTYLE_DIR}/darkstyle.qss")
endif()
set(qdarkstyle_qrc "<RCC>\n  <qresource prefix=\"/qdarkstyle\">\n")
string(APPEND qdarkstyle_qrc "    <file alias=\"style.qss\">${MIROVANE_QDARKSTYLE_DIR}/darkstyle.qss</file>\n")
string(APPEND qdarkstyle_qrc "  </qresource>\n  <qresource prefix=\"/${qdarkstyle_prefix}\">\n")
set(qdarkstyle_files ${MIROVANE_QDARKSTYLE_DIR}/darkstyle.qss)
foreach(image ${qdarkstyle_images})
  string(APPEND qdarkstyle_qrc "    <file alias=\"${image}\">${MIROVANE_QDARKSTYLE_DIR}/${image}</file>\n")
  list(APPEND qdarkstyle_files ${MIROVANE_QDARKSTYLE_DIR}/${image})
endforeach()
string(APPEND qdarkstyle_qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${generated_dir}/qdarkstyle.qrc CONTENT "${qdarkstyle_qrc}")

add_custom_command(
  OUTPUT ${generated_dir}/qrc_qdarkstyle.cpp
  COMMAND Qt5::rcc --name mirovane_qdarkstyle
    -o ${generated_dir}/qrc_qdarkstyle.cpp ${generated_dir}/qdarkstyle.qrc
  DEPENDS ${generated_dir}/qdarkstyle.qrc ${qdarkstyle_files}
  COMMENT "Compiling the dark style sheet"
  VERBATIM)

# Animations among the images: drawn in layers, put together into GIF (which QMovie plays) by a tool
# of ours.
add_executable(mirovane_gifanim ${resources_dir}/tools/gifanim.cpp)
set_target_properties(mirovane_gifanim PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(mirovane_gifanim PRIVATE Qt5::Gui Qt5::Svg Qt5::Xml)
file(MAKE_DIRECTORY ${generated_dir}/animations)
add_custom_command(
  OUTPUT ${generated_dir}/animations/add-transform-w.gif
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:mirovane_gifanim>
    --svg ${resources_dir}/drawn/add-transform.svg
    --out ${generated_dir}/animations/add-transform-w.gif
    --frame layer-input-selected,layer-pointer-canvas:90
    --frame layer-input-selected,layer-hover,layer-pointer-button:80
    --frame layer-input-selected,layer-press,layer-pointer-button:30
    --frame layer-new,layer-hover,layer-pointer-button:180
  DEPENDS mirovane_gifanim ${resources_dir}/drawn/add-transform.svg
  COMMENT "Drawing animations"
  VERBATIM)
file(CONFIGURE OUTPUT ${generated_dir}/animations.qrc CONTENT "<RCC>
  <qresource prefix=\"/images\">
    <file alias=\"add-transform-w.gif\">${generated_dir}/animations/add-transform-w.gif</file>
  </qresource>
</RCC>
")
add_custom_command(
  OUTPUT ${generated_dir}/qrc_animations.cpp
  COMMAND Qt5::rcc --name mirovane_animations --no-compress
    -o ${generated_dir}/qrc_animations.cpp ${generated_dir}/animations.qrc
  DEPENDS ${generated_dir}/animations.qrc ${generated_dir}/animations/add-transform-w.gif
  COMMENT "Compiling animation resources"
  VERBATIM)

add_library(mirovane_resources OBJECT ${generated_dir}/qrc_icons.cpp ${generated_dir}/qrc_qdarkstyle.cpp
  ${generated_dir}/qrc_animations.cpp)
set_target_properties(mirovane_resources PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(mirovane_resources PRIVATE Qt5::Core)

# Contact sheets of every icon on the light and the dark background, for a look at the whole set:
# cmake --build <build> --target icon-sheets
add_custom_target(icon-sheets
  COMMAND mirovane_iconrender
    --map ${resources_dir}/icons.map
    --breeze ${MIROVANE_BREEZE_DIR}
    --breeze-dark ${MIROVANE_BREEZE_DARK_DIR}
    --drawn ${resources_dir}/drawn
    --out ${generated_dir}/sheet-icons
    --qrc ${generated_dir}/sheet-icons/icons.qrc
    --sheet ${generated_dir}/icon-sheet
  COMMENT "Writing ${generated_dir}/icon-sheet-light.png and -dark.png"
  VERBATIM)

# Licences of what the program carries from other projects.
include(GNUInstallDirs)
install(FILES /usr/share/doc/breeze-icon-theme/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses RENAME breeze-icons.copyright)
install(FILES /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses)
install(FILES /usr/share/doc/python3-qdarkstyle/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses RENAME qdarkstyle.copyright)
