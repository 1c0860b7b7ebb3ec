// Compares two PNG pictures for the screenshot tests: prints the share of pixels
// that differ by more than a small amount in some channel (anti-aliasing and
// hinting may move a few), and exits 0 when the pictures have one size and that
// share is at most the tolerance (a fraction, default 0.01), 1 when they differ
// more, 2 when a picture cannot be read. With --differ the answer is reversed: 0
// when the pictures differ by more than the tolerance.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: image_compare A.png B.png [TOLERANCE] [--differ]\n");
    return 2;
  }
  const double tolerance =
      argc > 3 && std::strcmp(argv[3], "--differ") != 0 ? std::atof(argv[3]) : 0.01;
  const bool differ = std::strcmp(argv[argc - 1], "--differ") == 0;
  const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
  if (a.isNull() || b.isNull()) {
    std::fprintf(stderr, "image_compare: cannot read %s\n", a.isNull() ? argv[1] : argv[2]);
    return 2;
  }
  if (a.size() != b.size()) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(), b.height());
    return differ ? 0 : 1;
  }
  long long different = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d > 48) ++different;
    }
  }
  const double share =
      static_cast<double>(different) / (static_cast<double>(a.width()) * a.height());
  std::printf("%.4f of the pixels differ\n", share);
  const bool close = share <= tolerance;
  return (differ ? !close : close) ? 0 : 1;
}
