// The status bar; see status_bar.h.
#include "shell/status_bar.h"

#include <QPainter>

#include "shell/ui_text.h"

namespace kv::shell {

namespace {

// The border unit the boxes are measured in, and the gauge's width.
constexpr int kBorder = 1;
constexpr int kGaugeWidth = 100;

// A box sunk into the bar: shadow on the top and left, highlight on the others.
void DrawSunkenBox(QPainter& painter, const QRect& box, const QPalette& palette) {
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(box.topLeft(), box.topRight());
  painter.drawLine(box.topLeft(), box.bottomLeft());
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(box.bottomLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomRight());
}

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent)
    : QStatusBar(parent), throttle_([this] { update(); }) {
  setSizeGripEnabled(false);
  UiText_UseFont(*this, UiText_JapaneseMenus());
  // The height is pinned to the size hint, which follows the font.
  setFixedHeight(sizeHint().height());
}

void StatusBarWidget::setStatusText(const QString& text) {
  // Setting the same text again causes no repaint.
  if (text == text_) return;
  text_ = text;
  throttle_.Changed();
}

void StatusBarWidget::setGauge(int percent) {
  // Any negative value becomes -1 and anything above 100 becomes 100: -5 gives -1, 150 gives 100.
  percent = percent < 0 ? -1 : std::min(percent, 100);
  if (percent == percent_) return;
  percent_ = percent;
  throttle_.Changed();
}

QSize StatusBarWidget::sizeHint() const {
  // With kBorder at 1 this is the font height plus 13 px.
  return {QStatusBar::sizeHint().width(), fontMetrics().height() + 9 * kBorder + 4};
}

QRect StatusBarWidget::GaugeBox() const {
  // Example: at width 200 the gauge runs from x 94 to 196, 4 px down from the top to 3 px above
  // the bottom.
  const int right = width() - 4 * kBorder;
  return QRect(QPoint(right - kGaugeWidth - 2 * kBorder, 4 * kBorder),
               QPoint(right, height() - 3 * kBorder));
}

QRect StatusBarWidget::TextBox() const {
  const QRect gauge = GaugeBox();
  int left = 4 * kBorder;
  int right = gauge.left() - 4 * kBorder;
  // A bar too narrow for its text box still shows the start of the text.
  if (right - left < 40 * kBorder) left = right - 40 * kBorder;
  return QRect(QPoint(left, gauge.top()), QPoint(right, gauge.bottom()));
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  // Button-coloured background, with a light line along the top and a dark one along the bottom.
  painter.fillRect(rect(), pal.color(QPalette::Button));
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(0, 0, width(), 0);
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(0, height() - 1, width(), height() - 1);

  const QRect text_box = TextBox();
  DrawSunkenBox(painter, text_box, pal);
  const QRect text_inside = text_box.adjusted(kBorder + 2, kBorder, -kBorder, -kBorder);
  painter.setPen(pal.color(QPalette::ButtonText));
  // The clip keeps long text off the box's border and out of the gauge.
  painter.setClipRect(text_inside);
  painter.drawText(text_inside, Qt::AlignLeft | Qt::AlignVCenter, text_);
  painter.setClipping(false);

  const QRect gauge_box = GaugeBox();
  DrawSunkenBox(painter, gauge_box, pal);
  // Both 0 and -1 leave the gauge empty.
  if (percent_ > 0) {
    // QRect's bottom-right corner is inclusive, hence the +1. The inside is 102 px wide, so 50%
    // fills 51 px, and the division rounds down.
    const QRect inside = gauge_box.adjusted(kBorder, kBorder, -kBorder + 1, -kBorder + 1);
    painter.fillRect(
        QRect(inside.topLeft(), QSize(inside.width() * percent_ / 100, inside.height())),
        pal.color(QPalette::WindowText));
  }
}

}  // namespace kv::shell
