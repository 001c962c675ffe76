/*
 * Moves a window without changing its size, and leaves it where it is when no screen is known.
 */
#include "Placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget *window) {
    const QWidget *owner = window->parentWidget();
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Subtracting the window's own middle turns the centre into a corner: a width of 653 centred
    // on x 959 starts at 959 - 326 = 633.
    window->setGeometry(
        QRect(screen->availableGeometry().center() - window->rect().center(), window->size()));
}
