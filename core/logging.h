// The program's own log: every debug line and warning it writes goes through
// this category, off by default so that a normal run prints nothing. Turn it
// on with QT_LOGGING_RULES="quillbox=true" (or "quillbox.debug=true").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(Quillbox_Log)

// Drops the warnings that the form's own style sheets and slot names cause
// on every start; every other message goes on to the handler before it.
void Install_Message_Filter();

// Whether Install_Message_Filter drops this message.
bool Is_Form_Warning(const QString &message);
