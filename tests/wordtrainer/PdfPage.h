#pragma once
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <vector>

// Reads a printed PDF back through poppler-utils, in millimetres from the
// page's top-left corner.
namespace pdf {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// Every word on every page, as pdftotext lays them out.
std::vector<Word> Words(const QString& path);

// A run of text in one font, as pdftohtml finds it: its top-left corner
// (whole points, in mm) and the font size in whole points.
struct SizedText {
    QString text;
    double left, top;
    int points;
};
std::vector<SizedText> SizedTexts(const QString& path);
int Pages(const QString& path);
// The first page's size in millimetres, width then height.
QSizeF PageSizeMm(const QString& path);
// pdffonts' table of the document's fonts.
QString Fonts(const QString& path);
// The first page rendered in grey at `dotsPerMm`.
QImage Render(const QString& path, int dotsPerMm);
// A part of the first page (mm) rendered in grey at `dpi`.
QImage RenderArea(const QString& path, int dpi, const QRectF& areaMm);
// True when the pixel nearest (x, y) mm, or one beside it, is dark.
bool DarkNear(const QImage& page, int dotsPerMm, double xMm, double yMm);

// The printer draws a landscape sheet turned a quarter to the left on
// portrait paper. This is a copy of such a PDF, written by the printer,
// whose page is shown turned back a quarter to the right (/Rotate 90): the
// tools read the sheet the right way up, in millimetres from its top-left
// corner.
class SheetOf {
public:
    explicit SheetOf(const QString& paperPdf);
    QString Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// The first page of any PDF of portrait paper, rendered in grey at
// `dotsPerMm` and turned a quarter to the right: the sheet on it.
QImage RenderSheet(const QString& paperPdf, int dotsPerMm);

}  // namespace pdf
