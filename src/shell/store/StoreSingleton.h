#pragma once

#include "store/RadioStore.h"
#include "shell/ExistingSingleton.h"

#include <QtQml/qqml.h>

// The app's one RadioStore as the QML singleton `Store`: views call its commands and read its plain properties.
// Optional values (std::optional) do not reach QML; views read them through `StoreCompanion` (StoreCompanion.h).
struct StoreSingleton : public ExistingSingleton<RadioStore>
{
    Q_GADGET
    QML_FOREIGN(RadioStore)
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON
};
