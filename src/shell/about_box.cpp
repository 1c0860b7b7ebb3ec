// The About box; see about_box.h.
#include "shell/about_box.h"

#include <QDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preferences.h"
#include "shell/frames.h"

namespace kv::shell {

namespace {

constexpr const char* kVersion = "1.0001";

// The product's picture, drawn at the box's top-left corner.
class AboutPicture final : public QWidget {
 public:
  // The fixed 240 x 150 size keeps the picture from stretching when the layout grows, and
  // paintEvent fills the whole of it.
  explicit AboutPicture(QWidget* parent) : QWidget(parent) { setFixedSize(240, 150); }

 protected:
  // The picture is drawn on every paint rather than loaded from a file: a vertical gradient from
  // top to bottom, with the product name centred over it in bold 20-point white.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(38, 76, 140));
    sky.setColorAt(1, QColor(214, 160, 90));
    p.fillRect(rect(), sky);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("KESTRAVON"));
  }
};

class AboutBox final : public QDialog {
 public:
  // The preference is read once, when the box is built, so the title and the Support label keep
  // that language for the life of the box.
  AboutBox() {
    const bool japanese = Prefs().use_japanese_dlgmsg;
    setWindowTitle(japanese ? QStringLiteral("KESTRAVON について")
                            : QStringLiteral("About KESTRAVON"));
    // Closing deletes the box. Its destructor gives the frames back, and the QPointer returned by
    // Open() becomes null, so the next AboutBox_Show builds a new box.
    setAttribute(Qt::WA_DeleteOnClose, true);
    auto* grid = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new AboutPicture(this));
    version_ = new QLabel(QStringLiteral("Version: %1").arg(QLatin1String(kVersion)), this);
    left->addWidget(version_);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* support = new QPushButton(
        japanese ? QStringLiteral("サポート(&S)...") : QStringLiteral("&Support..."), this);
    support->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(support);
    buttons->addStretch(1);
    grid->addLayout(left);
    grid->addLayout(buttons);
    ok->setDefault(true);
    // Only OK is wired here; Escape reaches QDialog's own reject, which also ends the dialog with
    // finished.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  // The frames come back when the box goes, however it goes.
  ~AboutBox() override { Shell_EnableAll(true, true); }

 private:
  QLabel* version_;
};

// A function-local static QPointer, cleared by Qt when the box is deleted. A non-null value
// therefore always means a box is still open.
QPointer<QDialog>& Open() {
  static QPointer<QDialog> open;
  return open;
}

}  // namespace

QDialog* AboutBox_Show() {
  if (QDialog* open = Open()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  // This takes the modal lock by disabling every frame; the destructor's Shell_EnableAll(true,
  // true) undoes it. When the lock is already held, nothing is built and null is returned.
  if (!Shell_EnableAll(false, true)) return nullptr;
  // A box of its own, owned by no frame: disabling the frames must not disable it.
  auto* box = new AboutBox;
  // When the dialog finishes through accept or reject, close() follows, so WA_DeleteOnClose
  // deletes it and the frames are enabled again.
  QObject::connect(box, &QDialog::finished, box, &QWidget::close);
  Open() = box;
  box->show();
  return box;
}

}  // namespace kv::shell
