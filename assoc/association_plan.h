#pragma once
// From the chosen rows to what the association writer binds, and the closing message.

#include "file_types.h"
#include "platform/desktop/file_associations.h"

#include <QList>
#include <QString>

namespace setmoor {

struct ListedRow {
    QString extension;
    QString typeText;
    bool selected = false;
};

enum class IconKind { None, File, ProgramIcon };
struct IconChoice {
    IconKind kind = IconKind::None;
    QString file; // for IconKind::File
    bool operator==(const IconChoice&) const = default;
};

// "Applaction Data/Icons/" of Setmoor's folder, beside it or in the installed data (with
// separator).
QString IconsFolder(const QString& programFolder);
// The extension's own icon file when it exists; otherwise, for Pixmoor only, img.ico for an
// image row and the program's own icon for its other rows; none for Inkmoor and Tunmoor.
IconChoice IconForRow(const QString& programFolder, const QString& extension,
                      const QString& typeText, const SuiteProgram& program);

// One binding per program that takes a selected row, in the programs' order; unselected
// rows and rows no program takes ("Pixmoor File") are passed over.
QList<ks::platform::ProgramBinding> PlanBindings(const QList<ListedRow>& rows,
                                                 const QString& programFolder);

QString ClosingMessage(const ks::platform::BindResult& result);

} // namespace setmoor
