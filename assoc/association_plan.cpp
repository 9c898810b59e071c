/*
 * Turns the list's rows into one binding per suite program that takes a selected row, and words
 * the result of writing those bindings. PlanBindings walks the programs in SuitePrograms order
 * and, for each one, the rows that ProgramForType gives it. IconForRow picks each extension's icon
 * from the icons folder or uses the program's own icon. ClosingMessage reads the BindResult that
 * the writer returns for those bindings.
 */
#include "association_plan.h"

#include "suite/app_paths.h"
#include "suite/file_helpers.h"
#include "suite/skin.h"

#include <QImage>

namespace setmoor {

QString IconsFolder(const QString& programFolder)
{
    return ks::AddSeparator(ks::DataFile(programFolder, QStringLiteral("Applaction Data/Icons")));
}

// Checked in order: a file named after the extension; then, for the first program in SuitePrograms
// only, img.ico for image rows and the program icon for its other rows. For example, a "txt" row
// with no txt.ico, taken by a later program, gets IconKind::None.
IconChoice IconForRow(const QString& programFolder, const QString& extension,
                      const QString& typeText, const SuiteProgram& program)
{
    const QString own = IconsFolder(programFolder) + extension + QStringLiteral(".ico");
    if (ks::FileExists(own))
        return {IconKind::File, own};
    // The check compares addresses, so program must be an element of the SuitePrograms() list
    // itself, not a copy of one.
    if (&program != &SuitePrograms().first())
        return {};
    if (typeText == kImageFile)
        return {IconKind::File, IconsFolder(programFolder) + QStringLiteral("img.ico")};
    return {IconKind::ProgramIcon, {}};
}

namespace {

QImage ProgramIcon(const SuiteProgram& program)
{
    return ks::SuiteIcon(program.executable).pixmap(64, 64).toImage();
}

} // namespace

QList<ks::platform::ProgramBinding> PlanBindings(const QList<ListedRow>& rows,
                                                 const QString& programFolder)
{
    const QString folder = ks::AddSeparator(programFolder);
    QList<ks::platform::ProgramBinding> bindings;
    for (const SuiteProgram& program : SuitePrograms()) {
        ks::platform::ProgramBinding binding;
        for (const ListedRow& row : rows) {
            if (!row.selected || ProgramForType(row.typeText) != &program)
                continue;
            ks::platform::ExtensionToBind ext;
            ext.extension = row.extension;
            ext.displayName =
                row.typeText + QStringLiteral(" (") + row.extension + QLatin1Char(')');
            ext.image = row.typeText == kImageFile;
            const IconChoice icon = IconForRow(folder, row.extension, row.typeText, program);
            if (icon.kind == IconKind::File)
                ext.icon = QImage(icon.file); // a missing or unreadable file: no icon
            else if (icon.kind == IconKind::ProgramIcon)
                ext.icon = ProgramIcon(program);
            binding.extensions << ext;
        }
        // A program with no selected rows is skipped, so no empty binding reaches the writer.
        if (binding.extensions.isEmpty())
            continue;
        binding.program = {program.iconName,   program.studioName,          program.comment,
                           program.categories, folder + program.executable, program.iconName};
        binding.programIcon = ProgramIcon(program);
        bindings << binding;
    }
    return bindings;
}

QString ClosingMessage(const ks::platform::BindResult& result)
{
    // For example, two errors with nothing bound give the "No associations" lead and then both
    // errors, one per line.
    if (result.errors.isEmpty())
        return QStringLiteral("Associations Complete");
    const QString lead = result.bound.isEmpty()
                             ? QStringLiteral("No associations were written:\n")
                             : QStringLiteral("Some associations could not be written:\n");
    return lead + result.errors.join(QLatin1Char('\n'));
}

} // namespace setmoor
