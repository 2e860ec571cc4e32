# Build step after uic for form/widget.ui:
#   cmake -DIN=<uic output> -DOUT=<ui_widget.h> -P pages_first.cmake
# uic creates each page of the tab widget without a parent, gives it its
# style sheet and fills it, and adds it to the tab widget last; adding the
# filled page then polishes every widget on it again under the window's style
# sheet. Here each page is added right after it is created instead, so its
# widgets are polished once, where they stay. Everything else is uic's own
# output, unchanged.
file(READ "${IN}" ui)
string(REGEX MATCHALL "tabWidget->addTab\\([A-Za-z0-9_]+," additions "${ui}")
if(NOT additions)
  message(FATAL_ERROR "pages_first.cmake: no tabWidget->addTab in ${IN}; has uic's output changed?")
endif()
foreach(addition IN LISTS additions)
  string(REGEX REPLACE "tabWidget->addTab\\(([A-Za-z0-9_]+)," "\\1" page "${addition}")
  string(REGEX REPLACE "\n *tabWidget->addTab\\(${page}, QString\\(\\)\\);\n" "\n" moved "${ui}")
  string(REGEX REPLACE "\n( *)${page} = new QWidget\\(\\);\n"
         "\n\\1${page} = new QWidget();\n\\1tabWidget->addTab(${page}, QString());\n" moved "${moved}")
  string(REGEX MATCHALL "tabWidget->addTab\\(${page}," count "${moved}")
  if(moved STREQUAL ui OR NOT count STREQUAL "tabWidget->addTab(${page},")
    message(FATAL_ERROR "pages_first.cmake: page ${page} is not created as new QWidget() in ${IN}")
  endif()
  set(ui "${moved}")
endforeach()
file(WRITE "${OUT}" "${ui}")
