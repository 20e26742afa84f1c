/*
 * Holds the title's parts and rebuilds the whole window title from them whenever one changes.
 */
#include "WindowTitle.h"

#include <QWidget>

WindowTitle::WindowTitle(QWidget *window) : window_(window)
{
    window_->setWindowTitle(text());
}

void WindowTitle::set(Part part, const QString &text)
{
    if (parts_[part] == text)
        return;
    // Stored before the title is set, because text() reads parts_.
    parts_[part] = text;
    window_->setWindowTitle(this->text());
}

QString WindowTitle::text() const
{
    QString title = QStringLiteral("Ondrel");
    for (const QString &part : parts_)
        if (!part.isEmpty())
            title += QStringLiteral(" \u2013 ") + part;
    return title;
}
