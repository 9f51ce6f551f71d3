#include "model/colour/SPDFiles.h"

#include "model/files/Log.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tp {

namespace {

const QString matrixOperation = QStringLiteral("RGB2LMS matrix computation");

// Four numbers at the start of the line (more may follow, as with "%lf %lf %lf %lf").
bool parseRow(const QByteArray& line, std::array<double, 4>& row)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        row[size_t(i)] = fields[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// First wavelength and step of a table, both whole numbers (truncated).
struct Grid {
    long first = 0;
    long step = 0;
};

// Wavelengths are whole nanometres once read; beyond this a file describes no spectrum, and its
// values would not fit the whole numbers they are read into.
constexpr double kLargestWavelength = 1.0e9;

std::optional<Grid> gridOf(const SpectralTable& table, const QString& path)
{
    for (size_t row = 0; row < table.size(); ++row) {
        const double wavelength = table[row][0];
        if (!(std::fabs(wavelength) <= kLargestWavelength)) {
            logError(matrixOperation, QStringLiteral("the spectral data file '%1' holds the wavelength %2 at line %3")
                                          .arg(path)
                                          .arg(wavelength)
                                          .arg(row + 1));
            return std::nullopt;
        }
    }
    if (table.size() < 2) {
        logError(matrixOperation, QStringLiteral("the spectral data file '%1' holds %2 wavelength(s); at least two are needed")
                                      .arg(path)
                                      .arg(table.size()));
        return std::nullopt;
    }
    Grid grid;
    grid.first = long(std::trunc(table.front()[0]));
    grid.step = long(std::trunc((table.back()[0] - table.front()[0]) / double(table.size() - 1)));
    if (grid.step < 1) {
        logError(matrixOperation, QStringLiteral("the wavelengths of the spectral data file '%1' do not rise in steps of at least 1 nm")
                                      .arg(path));
        return std::nullopt;
    }
    return grid;
}

bool reportIncompatibleGrids()
{
    appLog(QStringLiteral("Error in RGB2LMS matrix computation: Spectral data for Emission and Absorption not compatible!"));
    return false;
}

}  // namespace

std::optional<SpectralTable> readSPD(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        appLog(QStringLiteral("Error in opening file '%1'").arg(path));
        return std::nullopt;
    }
    SpectralTable rows;
    std::array<double, 4> row;
    while (!file.atEnd() && parseRow(file.readLine(), row))
        rows.push_back(row);
    return rows;
}

bool computeRGBtoLMS(const QString& conesPath, const QString& displayPath, double* RGBtoLMS)
{
    const std::optional<SpectralTable> cones = readSPD(conesPath);
    const std::optional<SpectralTable> display = readSPD(displayPath);
    if (!cones || !display)
        return false;
    const std::optional<Grid> coneGrid = gridOf(*cones, conesPath);
    const std::optional<Grid> displayGrid = gridOf(*display, displayPath);
    if (!coneGrid || !displayGrid)
        return false;

    // When the display spectra start at a shorter wavelength, skip to the cones' first one.
    size_t coneRow = 0, displayRow = 0;
    if (displayGrid->first < coneGrid->first) {
        displayRow = size_t(std::lround(double(coneGrid->first - displayGrid->first) / double(displayGrid->step)));
        if (displayRow >= display->size()) {
            return reportIncompatibleGrids();
        }
        coneRow = size_t(std::max(0L, (long(std::trunc((*display)[displayRow][0])) - coneGrid->first) / coneGrid->step));
    }
    // Both tables advance to the next wavelength they share, their common multiple of steps, taken
    // in rows so that no product of two steps is formed.
    const long sharedStep = std::gcd(coneGrid->step, displayGrid->step);
    const size_t coneAdvance = size_t(displayGrid->step / sharedStep);
    const size_t displayAdvance = size_t(coneGrid->step / sharedStep);

    double sums[9] = {};
    for (; coneRow < cones->size() && displayRow < display->size();
         coneRow += coneAdvance, displayRow += displayAdvance) {
        const auto& absorption = (*cones)[coneRow];
        const auto& emission = (*display)[displayRow];
        if (long(std::trunc(absorption[0])) != long(std::trunc(emission[0]))) {
            return reportIncompatibleGrids();
        }
        for (int cone = 0; cone < 3; ++cone)
            for (int gun = 0; gun < 3; ++gun)
                sums[cone * 3 + gun] += absorption[size_t(cone + 1)] * emission[size_t(gun + 1)];
    }
    std::copy(sums, sums + 9, RGBtoLMS);
    return true;
}

}  // namespace tp
