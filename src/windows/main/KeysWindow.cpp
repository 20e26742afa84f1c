#include "KeysWindow.h"

#include <QKeySequence>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

namespace {

struct Line {
    QString keys, what;
};

std::vector<Line> linesOf(const WindowKeys &window)
{
    std::vector<Line> lines;
    for (const CommandHelp &command : window.commands)
        if (command.shortcut)
            lines.push_back({QKeySequence(QString::fromLatin1(command.shortcut)).toString(QKeySequence::NativeText),
                             QString::fromUtf8(command.tip)});
    for (const KeyHelp &key : window.keys)
        lines.push_back({QString::fromUtf8(key.keys), QString::fromUtf8(key.what)});
    return lines;
}

}  // namespace

KeysWindow::KeysWindow(QWidget *mainWindow, const std::vector<WindowKeys> &windows)
    : ToolWindow(mainWindow, QStringLiteral("Keys"))
{
    setObjectName(QStringLiteral("Keys"));
    list_ = new QTextBrowser(this);
    list_->setObjectName(QStringLiteral("KeyList"));
    list_->setAccessibleName(QStringLiteral("Keys of every window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    QString html = QStringLiteral("<style>td { padding: 2px 8px; } th { text-align: left; padding-top: 10px; }</style>");
    static const KeyHelp ownKeys[] = {{"Esc", "Closes this list."}};
    std::vector<WindowKeys> all = windows;
    all.push_back({"Keys", {}, ownKeys});
    for (const WindowKeys &window : all) {
        html += QStringLiteral("<h3>%1</h3><table>").arg(QString::fromUtf8(window.window).toHtmlEscaped());
        for (const Line &line : linesOf(window))
            html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                        .arg(line.keys.toHtmlEscaped(), line.what.toHtmlEscaped());
        html += QStringLiteral("</table>");
    }
    list_->setHtml(html);
    resize(640, 600);
}

// Read back from the document the window shows: its headings and the rows of its tables.
QString KeysWindow::text() const
{
    QString text;
    QTextFrame *root = list_->document()->rootFrame();
    for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
        if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
            for (int row = 0; row < table->rows(); ++row) {
                const auto cellText = [&](int column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    QTextCursor cursor = cell.firstCursorPosition();
                    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    return cursor.selectedText();
                };
                text += cellText(0) + '\t' + cellText(1) + '\n';
            }
        } else if (it.currentBlock().isValid() && !it.currentBlock().text().isEmpty()) {
            text += it.currentBlock().text() + '\n';
        }
    }
    return text;
}
