# The conversions that both builds run through zelt-convert and check against the same golden
# files (produced by the Linux build): name, document, expected result, golden file or -, and
# extra arguments. Every byte of the JSON must be the same on both builds.
set(QUILLMAP_DOCUMENTS ${CMAKE_SOURCE_DIR}/tests/fixtures/documents)
set(QUILLMAP_GOLDEN ${CMAKE_SOURCE_DIR}/tests/fixtures/quillmap)
set(QUILLMAP_CONVERSIONS
  "report|${QUILLMAP_DOCUMENTS}/report.json|0|${QUILLMAP_GOLDEN}/report.json|"
  "rotated|${QUILLMAP_DOCUMENTS}/rotated.json|0|${QUILLMAP_GOLDEN}/rotated.json|"
  "report_pages_2_3|${QUILLMAP_DOCUMENTS}/report.json|0|${QUILLMAP_GOLDEN}/report-pages-2-3.json|--page-range=2-3"
  "handbook|${QUILLMAP_DOCUMENTS}/handbook.json|0|${QUILLMAP_GOLDEN}/handbook.json|"
  "handbook_pages_1_3|${QUILLMAP_DOCUMENTS}/handbook.json|0|${QUILLMAP_GOLDEN}/handbook-pages-1-3.json|--page-range=1,3"
  "letter|${QUILLMAP_DOCUMENTS}/letter.json|0|${QUILLMAP_GOLDEN}/letter.json|"
  "engine_failure|${QUILLMAP_GOLDEN}/failing-document.json|2|${QUILLMAP_GOLDEN}/failing-document.out.json|")

# quillmap_add_conversion_tests(prefix output-dir LAUNCHER launcher CONVERTER converter-path)
function(quillmap_add_conversion_tests prefix output_dir)
  cmake_parse_arguments(ARG "WINE" "LAUNCHER;CONVERTER" "" ${ARGN})
  file(MAKE_DIRECTORY ${output_dir})
  foreach(conversion ${QUILLMAP_CONVERSIONS})
    string(REPLACE "|" ";" fields "${conversion}")
    list(GET fields 0 name)
    list(GET fields 1 document)
    list(GET fields 2 result)
    list(GET fields 3 golden)
    list(GET fields 4 args)
    set(command ${CMAKE_COMMAND} -DLAUNCHER=${ARG_LAUNCHER} -DCONVERTER=${ARG_CONVERTER} -DDOCUMENT=${document}
        -DOUTPUT=${output_dir}/${name}.json -DRESULT=${result} -DGOLDEN=${golden} -DARGS=${args}
        -P ${CMAKE_SOURCE_DIR}/tests/plugin/check_conversion.cmake)
    if(ARG_WINE)
      zelt_add_wine_test(${prefix}_${name} COMMAND ${command})
    else()
      add_test(NAME ${prefix}_${name} COMMAND ${command})
    endif()
  endforeach()
  # The target's directory does not exist: 7, nothing written.
  set(command ${CMAKE_COMMAND} -DLAUNCHER=${ARG_LAUNCHER} -DCONVERTER=${ARG_CONVERTER}
      -DDOCUMENT=${QUILLMAP_DOCUMENTS}/report.json -DOUTPUT=${output_dir}/no-such-directory/out.json -DRESULT=7
      -P ${CMAKE_SOURCE_DIR}/tests/plugin/check_conversion.cmake)
  if(ARG_WINE)
    zelt_add_wine_test(${prefix}_target_not_opened COMMAND ${command})
  else()
    add_test(NAME ${prefix}_target_not_opened COMMAND ${command})
  endif()
endfunction()
