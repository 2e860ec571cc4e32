# Build step after uic for form/widget.ui:
#   cmake -DIN=<uic output> -DOUT=<ui_widget.h> -P pages_first.cmake
# uic creates each page of the tab widget without a parent, gives it its
# style sheet and fills it, and adds it to the tab widget last; adding the
# filled page then polishes every widget on it again under the window's style
# sheet. Here each page is added right after it is created instead, so its
# widgets are polished once, where they stay.
# The tab widget's own sheet from the form is set once the pages are filled,
# right before their texts and the current page (which polishes that page):
# the window replaces that sheet before it is first shown, and each widget
# created under it would match its rules once, at creation, for nothing.
# Everything else is uic's own output, unchanged.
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

set(sheet_start "        tabWidget->setStyleSheet(")
set(sheet_end "\"));\n")
set(fill_end "        retranslateUi(Widget);\n")
string(FIND "${ui}" "${sheet_start}" start)
string(FIND "${ui}" "${fill_end}" fill)
if(start EQUAL -1 OR fill EQUAL -1 OR fill LESS start)
  message(FATAL_ERROR "pages_first.cmake: no tab widget sheet before retranslateUi in ${IN}")
endif()
string(SUBSTRING "${ui}" ${start} -1 rest)
string(FIND "${rest}" "${sheet_end}" length)
string(LENGTH "${sheet_end}" end_length)
math(EXPR length "${length} + ${end_length}")
string(SUBSTRING "${rest}" 0 ${length} statement)
string(SUBSTRING "${ui}" 0 ${start} before)
math(EXPR after_start "${start} + ${length}")
string(SUBSTRING "${ui}" ${after_start} -1 after)
string(FIND "${after}" "${fill_end}" fill)
string(SUBSTRING "${after}" 0 ${fill} filled)
string(SUBSTRING "${after}" ${fill} -1 tail)
set(ui "${before}${filled}${statement}${tail}")
file(WRITE "${OUT}" "${ui}")
