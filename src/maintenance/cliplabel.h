// A framed label that shows a long path shortened in the middle to fit its
// width, the whole path in its tool tip.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace almanor::maintenance {

class ClipLabel : public QWidget {
    Q_OBJECT
  public:
    explicit ClipLabel(QWidget* parent = nullptr);

    // The path shown; the label only shows it, the screen's rules keep it.
    void setPath(const QString& path);
    const QString& path() const { return path_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void refresh();

    QLabel* label_ = nullptr;
    QString path_;
};

}  // namespace almanor::maintenance
