// Natively the content is the --content folder; the web build has its own.
#include "native/ContentSource.h"
#include "native/DesktopSdk.h"

namespace engine::native {

std::unique_ptr<ContentSource> MakeContentSource(const DesktopSdkSettings& settings) {
    return MakeFolderContentSource(settings.contentDir);
}

}  // namespace engine::native
