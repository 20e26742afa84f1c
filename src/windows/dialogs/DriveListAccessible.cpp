/*
 * Gives the drive list its own accessibility interface and registers the factory that builds it.
 * Once installed, the factory is offered class names by Qt and answers only for DriveList widgets.
 * The interface keeps no copy of the text or the popup's state but asks the widget at every query,
 * so what it reports follows the list as it opens and closes.
 */
#include "DriveListAccessible.h"

#include "DriveList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Qt's combo box interface is not public, so this one does what a screen
// reader needs of it: the name, the value, the list as its child, and Press
// (or Show menu) opening and closing the list.
class DriveListAccessible : public QAccessibleWidget {
public:
    explicit DriveListAccessible(DriveList *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // Other texts, the name among them, come from the base class.
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = list()->view()->isVisible();
        // Derived from expanded, so exactly one of the two is set.
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Both names lead to the same toggle, decided by whether the list is visible now; other
        // actions go to the base class.
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    DriveList *list() const { return static_cast<DriveList *>(widget()); }
};

QAccessibleInterface *driveListFactory(const QString &className, QObject *object)
{
    // The name test is what makes the cast below valid; null lets Qt go on looking for another
    // interface.
    if (className == QLatin1String("DriveList") && object && object->isWidgetType())
        return new DriveListAccessible(static_cast<DriveList *>(object));
    return nullptr;
}

}  // namespace

void installDriveListAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(driveListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
