#pragma once
// Reaching a window's parts from outside as a user would see them: by the
// object names the window gives them. Parts of the window's own dialogs
// (which may use the same names) are not its parts. A missing part ends the
// program with its name rather than a null pointer further on.

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

namespace tabulon::testing {

template <class T>
T* part(const QObject& window, const QString& name = QString())
{
    T* found = nullptr;
    for (T* candidate : window.findChildren<T*>(name)) {
        const auto* widget = qobject_cast<const QWidget*>(candidate);
        if (!widget || widget->window() == widget || widget->window() == &window ||
            !qobject_cast<const QDialog*>(widget->window())) {
            found = candidate;
            break;
        }
    }
    if (!found)
        qFatal("no part \"%s\" of the expected kind", qPrintable(name));
    return found;
}

// The widgets that Tab visits from `first` on, named (a tab bar as
// "tabBar"), until the chain comes back to `first`. The window must be
// active. A tab bar's scroll arrows, there when the screen is too narrow for
// every tab, are left out.
inline QStringList tabChain(QWidget* first)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; at && i < 60; ++i) {
        if (!(at->parentWidget() && at->parentWidget()->inherits("QTabBar")))
            names << (at->inherits("QTabBar") ? QStringLiteral("tabBar") : at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first || (first->focusProxy() && at == first->focusProxy()))
            break;
    }
    return names;
}

}  // namespace tabulon::testing
