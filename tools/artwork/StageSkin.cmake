# Stages the installer skin: the XML layouts of assets/skin plus the drawn images, and packs the
# staged folder as a ZIP archive for tests that read the skin the way the program does.
#   cmake -DSOURCE=<assets/skin> -DIMAGES=<folder holding img/> -DDEST=<stage> -DARCHIVE=<zip>
#         -P StageSkin.cmake
foreach(var SOURCE IMAGES DEST ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageSkin: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${DEST})
file(REMOVE ${ARCHIVE})
file(GLOB layouts RELATIVE ${SOURCE} ${SOURCE}/*.xml)
if(NOT layouts)
  message(FATAL_ERROR "StageSkin: no layouts in ${SOURCE}")
endif()
foreach(layout ${layouts})
  file(COPY ${SOURCE}/${layout} DESTINATION ${DEST})
endforeach()

file(GLOB images RELATIVE ${IMAGES} ${IMAGES}/img/*.png)
list(LENGTH images imageCount)
if(NOT imageCount EQUAL 21)
  message(FATAL_ERROR "StageSkin: expected 21 images in ${IMAGES}/img, found ${imageCount}")
endif()
file(COPY ${IMAGES}/img DESTINATION ${DEST})

list(SORT layouts)
list(SORT images)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ARCHIVE} --format=zip -- ${layouts} ${images}
                WORKING_DIRECTORY ${DEST} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "StageSkin: cannot write ${ARCHIVE}")
endif()
