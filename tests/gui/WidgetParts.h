#pragma once
// Reaching a window's parts from outside as a user would see them: by the
// object names the window gives them. Parts of the window's own dialogs
// (which may use the same names) are not its parts. A missing part ends the
// program with its name rather than a null pointer further on.

#include <QDialog>
#include <QObject>
#include <QString>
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

}  // namespace tabulon::testing
