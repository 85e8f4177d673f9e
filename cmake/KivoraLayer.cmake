# A layer is a static library that sees only its own headers and those of
# the layers it links. Its sources find headers through a folder of symbolic
# links made for it alone (build/layers/<name>/), never through src/ itself,
# so an include of a higher or sideways folder does not compile.
#
#   kivora_layer(<name> SEES <paths under src/> [SOURCES <files>]
#                [LINKS <layers>] [QT <Qt modules>] [LIBS <other libraries>])
#
# SEES lists the layer's own folders or header files (relative to src/);
# without SOURCES, every .cpp/.h below the SEES folders is compiled. What a
# linked layer sees, this one sees too. Two entries must not nest (a folder
# and a file inside it); a folder with sub-layers lists its own files.

set(KIVORA_SRC ${CMAKE_SOURCE_DIR}/src)
set(KIVORA_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layers)

function(kivora_layer name)
  cmake_parse_arguments(L "" "" "SEES;SOURCES;LINKS;QT;LIBS" ${ARGN})
  set(view ${L_SEES})
  foreach(lower ${L_LINKS})
    get_target_property(lower_view ${lower} KIVORA_SEES)
    list(APPEND view ${lower_view})
  endforeach()
  list(REMOVE_DUPLICATES view)
  list(SORT view)

  set(root ${KIVORA_LAYER_VIEWS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(entry ${view})
    foreach(other ${view})
      if(other MATCHES "^${entry}/")
        message(FATAL_ERROR "layer ${name}: ${entry} and ${other} nest")
      endif()
    endforeach()
    if(NOT EXISTS ${KIVORA_SRC}/${entry})
      message(FATAL_ERROR "layer ${name}: src/${entry} does not exist")
    endif()
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${KIVORA_SRC}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()

  set(sources ${L_SOURCES})
  if(NOT sources)
    foreach(entry ${L_SEES})
      if(IS_DIRECTORY ${KIVORA_SRC}/${entry})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${KIVORA_SRC}/${entry}/*.cpp ${KIVORA_SRC}/${entry}/*.h)
        list(APPEND sources ${found})
      endif()
    endforeach()
  endif()

  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES KIVORA_SEES "${view}")
  target_include_directories(${name} PRIVATE ${root})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS PRIVATE KIVORA_VERSION="${PROJECT_VERSION}")
  set(qt)
  foreach(module ${L_QT})
    list(APPEND qt Qt6::${module})
  endforeach()
  target_link_libraries(${name} PUBLIC ${L_LINKS} ${qt} ${L_LIBS})
endfunction()

# A source file compiled as if it belonged to a layer, without being part of
# the build: the layering tests build it to show what the layer may include.
function(kivora_layer_probe name layer source)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_include_directories(${name} PRIVATE ${KIVORA_LAYER_VIEWS}/${layer})
  target_link_libraries(${name} PRIVATE ${layer})
endfunction()
