#include "KeysWindow.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

KeysWindow::KeysWindow(QWidget *mainWindow, const std::vector<const WindowCommands *> &windows)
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
    const WindowCommands own({"Keys", {}, ownKeys}, this);
    std::vector<const WindowCommands *> all = windows;
    all.push_back(&own);
    for (const WindowCommands *window : all) {
        html += QStringLiteral("<h3>%1</h3><table>").arg(window->caption().toHtmlEscaped());
        for (const WindowCommands::Line &line : window->lines())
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
