/*
 * Maps each cleaner box to the settings applications it covers and erases them through the suite's
 * settings store, collecting the names whose deletion succeeded.
 */
#include "settings_cleaner.h"

#include "suite/app_identity.h"
#include "suite/settings_store.h"

namespace purgano {

QStringList ApplicationsOf(CleanerBox box)
{
    switch (box) {
    case CleanerBox::Pixmoor:
        return {ks::app::kPixmoor};
    case CleanerBox::Tunmoor:
        return {ks::app::kTunmoor};
    case CleanerBox::Inkmoor:
        return {ks::app::kInkmoor};
    case CleanerBox::Hubmoor:
        return {ks::app::kSetmoor, ks::app::kHubmoor};
    }
    // Reached only for a value outside the four enumerators; it yields no name, so such a box
    // erases nothing.
    return {};
}

QStringList ClearSettings(const QList<CleanerBox>& checked)
{
    QStringList erased;
    // Walking the enum's order rather than the checked list makes a box listed twice act once and
    // fixes the order of the returned names.
    for (CleanerBox box :
         {CleanerBox::Pixmoor, CleanerBox::Tunmoor, CleanerBox::Inkmoor, CleanerBox::Hubmoor}) {
        if (!checked.contains(box))
            continue;
        for (const QString& application : ApplicationsOf(box)) {
            if (ks::SettingsDeleteApplication(application))
                erased << application;
        }
    }
    return erased;
}

} // namespace purgano
