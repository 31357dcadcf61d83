// The unquantified-items window of the ingredient editor's recipe mode: the
// recipe's lines without a quantity or with an estimated one.
#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace almanor::ingredients {

class UnquantifiedWindow : public QWidget {
    Q_OBJECT
  public:
    explicit UnquantifiedWindow(QWidget* parent);
    void show(const QString& caption, const QString& list);
    QPlainTextEdit* list() const { return list_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* list_ = nullptr;
};

}  // namespace almanor::ingredients
