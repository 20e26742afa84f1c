/*
 * Registers a factory through which Qt's accessibility gets a button interface for an ArrowImage,
 * whose press action ends in ArrowImage::click().
 */
#include "ArrowImageAccessible.h"

#include "ArrowImage.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class ArrowImageAccessible : public QAccessibleWidget {
public:
    explicit ArrowImageAccessible(ArrowImage *arrow) : QAccessibleWidget(arrow, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        // The enabled check is needed here, as click() emits its signals even on a disabled
        // control.
        if (action == pressAction() && widget()->isEnabled())
            static_cast<ArrowImage *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *arrowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ArrowImage") && object && object->isWidgetType())
        return new ArrowImageAccessible(static_cast<ArrowImage *>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void installArrowImageAccessibility()
{
    // The static's initialiser runs once, so further ArrowImage constructors don't install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(arrowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
