// The text document a report's HTML is laid out in, which takes pictures and
// style sheets only from its layout's own folder: any other resource (an
// absolute path elsewhere, a file: or network address, a name that leads out
// of the folder through ".." or a link) is refused and recorded, so that the
// report is not printed with a part missing.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace almanor::reports {

class LayoutTextDocument : public QTextDocument {
  public:
    // `layoutFolder` empty: every resource is refused.
    explicit LayoutTextDocument(QString layoutFolder, QObject* parent = nullptr);

    // Sets the HTML of a layout: every <link> is closed where it stands (an
    // open one would hide all that follows it) and read as a style sheet,
    // and one whose address is not a file of the folder is refused.
    void setLayoutHtml(const QString& html);

    // The resources refused so far, as the layout names them.
    const QStringList& refused() const { return refused_; }

    // The file `name` stands for when it is a file of `layoutFolder`, else "".
    static QString allowedFile(const QUrl& name, const QString& layoutFolder);

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    void refuse(const QString& name);

    QString folder_;
    QStringList refused_;
};

// Says which resources a layout asked for that are not its own; "" when none.
QString refusedResourcesText(const QStringList& refused, const QString& layoutFolder);

}  // namespace almanor::reports
