# Writes the twelve chart print files of the Chart Print page into OUT_DIR:
# for each chart an A4 and a Letter file, each a small print job of its own
# (a PJL job with the chart's name and paper, one PCL page of text naming the
# chart, the end of the job). Run with cmake -DOUT_DIR=... -P make_charts.cmake.
if(NOT OUT_DIR)
  message(FATAL_ERROR "make_charts.cmake: OUT_DIR is not set")
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
string(ASCII 27 ESC)
string(ASCII 12 FF)
set(UEL "${ESC}%-12345X")
set(charts
    "CONF|Pitch Configuration Chart"
    "GHOST|Ghost Configuration Chart"
    "COLOR|4 Colors Configuration Chart"
    "MQ|MQ Chart"
    "ALIGN|Alignment Chart"
    "PHD|Drum Refresh Configuration Chart")
foreach(chart ${charts})
  string(REPLACE "|" ";" parts "${chart}")
  list(GET parts 0 stem)
  list(GET parts 1 title)
  foreach(size A4 LT)
    if(size STREQUAL "A4")
      set(paper A4)
      set(pcl_size 26)
    else()
      set(paper LETTER)
      set(pcl_size 2)
    endif()
    set(job "${UEL}@PJL JOB NAME=\"${stem}_${size}\"\r\n")
    string(APPEND job "@PJL SET PAPER=${paper}\r\n")
    string(APPEND job "@PJL ENTER LANGUAGE=PCL\r\n")
    string(APPEND job "${ESC}E${ESC}&l${pcl_size}A${ESC}&l0O${ESC}&a10R${ESC}&a10C")
    string(APPEND job "${title} (${paper})\r\n${FF}${ESC}E")
    string(APPEND job "${UEL}@PJL EOJ NAME=\"${stem}_${size}\"\r\n${UEL}")
    # CMake writes "\r\n" as given; the file is the job byte for byte.
    string(REPLACE "\\r\\n" "\r\n" job "${job}")
    file(WRITE ${OUT_DIR}/${stem}_${size}.PRN.tmp "${job}")
    file(COPY_FILE ${OUT_DIR}/${stem}_${size}.PRN.tmp ${OUT_DIR}/${stem}_${size}.PRN ONLY_IF_DIFFERENT)
    file(REMOVE ${OUT_DIR}/${stem}_${size}.PRN.tmp)
  endforeach()
endforeach()
