#include "core/logging.h"

#include <QStringList>

Q_LOGGING_CATEGORY(Quillbox_Log, "quillbox", QtCriticalMsg)

// Exactly the messages the window's own texts cause: a declaration the
// style engine does not know (the key-cap sheets' PointSize, the tab pane's
// "order"), a colour written without its alpha, and the three slots whose
// names match no signal although their buttons are wired by hand.
bool Is_Form_Warning(const QString &message)
{
    static const QStringList exact = {
        QStringLiteral("Unknown property PointSize"),
        QStringLiteral("Unknown property order"),
        QStringLiteral("QCssParser::parseColorValue: Specified color with alpha value but no alpha given: 'rgba 67, 67, 67'"),
        QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for on_confirmButton_clicked()"),
        QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for on_CleanButton_clicked()"),
        QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for on_CleanALLButton_clicked()"),
    };
    return exact.contains(message);
}

// Qt says so when it takes its own runtime folder for the one the session
// did not name; the window's lock works there all the same.
static bool Is_Runtime_Folder_Notice(const QString &message)
{
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "));
}

static QtMessageHandler Next_Handler = nullptr;

static void Filter_Message(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (Is_Form_Warning(message) || Is_Runtime_Folder_Notice(message))
        return;
    if (!Next_Handler)
        return;
    // The program's lines read as they always did, without the category's
    // name in front.
    if (context.category && qstrcmp(context.category, Quillbox_Log().categoryName()) == 0) {
        const QMessageLogContext plain(context.file, context.line, context.function, "default");
        Next_Handler(type, plain, message);
        return;
    }
    Next_Handler(type, context, message);
}

void Install_Message_Filter()
{
    // Already installed, it would otherwise take itself for the handler
    // before it.
    const QtMessageHandler previous = qInstallMessageHandler(Filter_Message);
    if (previous != Filter_Message)
        Next_Handler = previous;
}
