/*
 * Places a small window in a frame of its own inside the owner's window area, or shows it as it is
 * when the owner has no such area. The frame, once made, is the window's parent, and the raise,
 * close and drop functions find it there, so callers handle just the inner window. Closing or
 * dropping a framed window destroys both.
 */
#include "tree/tied_windows.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

namespace almanor::ingredients {

namespace {

// Climbs the parents because the owner may be nested deep inside its screen; null when no frame
// encloses it.
QMdiSubWindow* frameOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            return frame;
        }
    }
    return nullptr;
}

// The window's own frame in the main window's area, else the window.
QWidget* outermost(QWidget* window) {
    if (auto* own = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        return own;
    }
    return window;
}

// Escape that no control of the window took closes it, as its close box.
class EscapeCloses : public QObject {
  public:
    // Being the window's child, the filter is deleted with it and window_ needs no guard.
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                closeTied(window_);
                return true;
            }
        }
        return false;
    }

  private:
    QWidget* window_;
};

}  // namespace

void showTied(QWidget* window, QWidget* owner) {
    // The property marks a window that has its filter, so showing it again doesn't install a
    // second one.
    if (!window->property("escapeCloses").toBool()) {
        window->setProperty("escapeCloses", true);
        window->installEventFilter(new EscapeCloses(window));
    }
    QMdiSubWindow* ownerFrame = frameOf(owner);
    auto* own = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // A window that already has a frame skips this block and stays where the user moved it.
    if (own == nullptr && ownerFrame != nullptr && ownerFrame->mdiArea() != nullptr) {
        window->setWindowFlags(Qt::Widget);
        own = ownerFrame->mdiArea()->addSubWindow(
            window, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        own->setObjectName(window->objectName() + QStringLiteral("_window"));
        // Closing deletes the frame and with it the window, its child, so pointers to the window
        // must not be used afterwards.
        own->setAttribute(Qt::WA_DeleteOnClose);
        own->adjustSize();
        // Beside the owner where the area has room, else over the owner's
        // lower right corner, where its buttons leave space.
        const QRect area = ownerFrame->mdiArea()->viewport()->rect();
        const QRect owned = ownerFrame->geometry();
        // In an area 800 by 600, an owner of 600 by 400 at the origin gives (603, 40). A window
        // 250 wide would end beyond 799, so with a height of 150 it goes to (325, 189) instead.
        QPoint at = owned.topRight() + QPoint(4, 40);
        if (at.x() + own->width() > area.right()) {
            at = owned.bottomRight() - QPoint(own->width() + 24, own->height() + 60);
        }
        // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't
        // allow, when the window is larger than the area.
        at.setX(std::clamp(at.x(), 0, std::max(0, area.right() - own->width())));
        at.setY(std::clamp(at.y(), 0, std::max(0, area.bottom() - own->height())));
        own->move(at);
    }
    if (own != nullptr) {
        own->show();
        own->raise();
        window->show();
        return;
    }
    window->show();
    window->raise();
}

void raiseTied(QWidget* window) {
    if (window != nullptr && window->isVisible()) {
        outermost(window)->raise();
    }
}

void closeTied(QWidget* window) {
    if (window != nullptr) {
        outermost(window)->close();
    }
}

void dropTied(QWidget* window) {
    if (window != nullptr) {
        delete outermost(window);
    }
}

}  // namespace almanor::ingredients
