#include "CommandHelp.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// The window itself or one of its controls.
QWidget *control(QWidget *window, const char *name)
{
    if (window->objectName() == QLatin1String(name))
        return window;
    QWidget *found = window->findChild<QWidget *>(QLatin1String(name));
    Q_ASSERT_X(found, "window help", name);
    return found;
}

}  // namespace

void addCommandHelp(QWidget *window, std::span<const CommandHelp> table)
{
    for (const CommandHelp &line : table) {
        QWidget *control = ::control(window, line.control);
        if (!control)
            continue;
        QString tip = QString::fromUtf8(line.tip);
        if (line.shortcut) {
            const QKeySequence keys(QString::fromLatin1(line.shortcut));
            tip += QStringLiteral(" Shortcut: %1.").arg(keys.toString(QKeySequence::NativeText));
            addShortcut(window, keys, control, [control] { QMetaObject::invokeMethod(control, "click"); });
        }
        control->setToolTip(tip);
    }
}

void addShortcut(QWidget *window, const QKeySequence &keys, QWidget *enabledWith, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, window);
    QObject::connect(shortcut, &QShortcut::activated, enabledWith, [enabledWith, action = std::move(action)] {
        if (enabledWith->isEnabled())
            action();
    });
}

void addAccessibleText(QWidget *window, std::initializer_list<AccessibleText> table)
{
    for (const AccessibleText &line : table) {
        QWidget *control = ::control(window, line.control);
        if (!control)
            continue;
        if (line.name)
            control->setAccessibleName(QString::fromUtf8(line.name));
        if (line.description)
            control->setAccessibleDescription(QString::fromUtf8(line.description));
    }
}

QString describeCell(int column, int row, bool live)
{
    return QStringLiteral("column %1, row %2, %3")
        .arg(column)
        .arg(row)
        .arg(live ? QStringLiteral("live") : QStringLiteral("dead"));
}
