#include "CommandHelp.h"

#include <QAction>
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

// "Start" of "Start: runs generation after generation until Stop."
QString nameIn(const QString &what)
{
    const qsizetype colon = what.indexOf(QLatin1Char(':'));
    QString name = colon < 0 ? what : what.left(colon);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

QAction *makeCommand(QObject *owner, const char *name, const QString &what)
{
    auto *command = new QAction(nameIn(what), owner);
    command->setObjectName(QLatin1String(name));
    command->setWhatsThis(what);
    command->setToolTip(what);
    command->setShortcutContext(Qt::WindowShortcut);
    return command;
}

// The key itself, without the Shift it may be typed with or the keypad it may
// come from; Enter is the keypad's Return.
QKeyCombination bareKey(const QKeySequence &keys)
{
    const QKeyCombination key = keys[0];
    const Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier), k);
}

// The keys of a command as the user reads them: "Ctrl+Shift+Z, Ctrl+Y". A key
// that only adds Shift or the keypad to one already named ("+" typed with
// Shift, Enter beside Return) is that key; of the platform's keys for a
// standard command the first is named.
QStringList keysAsRead(const QAction &command, bool standard)
{
    QStringList names;
    QList<QKeyCombination> named;
    for (const QKeySequence &keys : command.shortcuts()) {
        if (named.contains(bareKey(keys)))
            continue;
        names << keys.toString(QKeySequence::NativeText);
        named << bareKey(keys);
        if (standard)
            break;
    }
    return names;
}

}  // namespace

WindowCommands::WindowCommands(const WindowKeys &tables, QObject *owner) : tables_(tables)
{
    for (const CommandHelp &line : tables.commands) {
        const QString tip = QString::fromUtf8(line.tip);
        QAction *command = makeCommand(owner, line.control, tip);
        if (line.shortcut) {
            command->setShortcut(QKeySequence(QString::fromLatin1(line.shortcut)));
            command->setToolTip(
                QStringLiteral("%1 Shortcut: %2.").arg(tip, command->shortcut().toString(QKeySequence::NativeText)));
        } else {
            command->setToolTip(tip);
        }
        entries_.push_back({command, line.control, line.shortcut, line.tip, KeyHelp::OnItsOwnLine, false});
    }
    const char *lineAbove = nullptr;
    for (const KeyHelp &line : tables.keys) {
        const char *what = line.what ? line.what : lineAbove;
        if (line.listed != KeyHelp::InAnotherLine)
            lineAbove = what;
        QAction *command = nullptr;
        const bool standard = line.standard != QKeySequence::UnknownKey;
        if (line.command) {
            command = makeCommand(owner, line.command, QString::fromUtf8(what));
            command->setShortcuts(standard ? QKeySequence::keyBindings(line.standard)
                                           : QKeySequence::listFromString(QString::fromLatin1(line.keys)));
        }
        entries_.push_back({command, nullptr, line.keys, what, line.listed, standard});
    }
}

QAction *WindowCommands::command(const char *name) const
{
    for (const Entry &entry : entries_)
        if (entry.command && entry.command->objectName() == QLatin1String(name))
            return entry.command;
    Q_ASSERT_X(false, "window commands", name);
    return nullptr;
}

void WindowCommands::attach(QWidget *window) const
{
    for (const Entry &entry : entries_) {
        if (!entry.command)
            continue;
        window->addAction(entry.command);
        if (!entry.control)
            continue;
        QWidget *control = ::control(window, entry.control);
        control->setToolTip(entry.command->toolTip());
        control->setEnabled(entry.command->isEnabled());
        QObject::connect(entry.command, &QAction::enabledChanged, control, &QWidget::setEnabled);
        QObject::connect(entry.command, &QAction::triggered, control,
                         [control] { QMetaObject::invokeMethod(control, "click"); });
    }
}

std::vector<WindowCommands::Line> WindowCommands::lines() const
{
    std::vector<Line> lines;
    for (const Entry &entry : entries_) {
        if (entry.control && !entry.keys)
            continue;  // a control without a shortcut
        if (entry.listed == KeyHelp::InAnotherLine)
            continue;
        const QStringList keys = entry.command ? keysAsRead(*entry.command, entry.standard)
                                               : QStringList{QString::fromUtf8(entry.keys)};
        if (entry.listed == KeyHelp::WithTheLineAbove && !lines.empty())
            lines.back().keys += QStringLiteral(", ") + keys.join(QStringLiteral(", "));
        else
            lines.push_back({keys.join(QStringLiteral(", ")), QString::fromUtf8(entry.what)});
    }
    return lines;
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
