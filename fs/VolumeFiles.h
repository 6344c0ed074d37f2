#pragma once
// Volume files made from source locators, and the DVD-video tagging of a volume's tree.
//
// A source locator names where a file's data comes from, and decides how the volume holds
// it: an "embobj:" slice of the disc that carries the earlier sessions is already on the
// disc (a file of that size at that sector, not written again); "weakreadstream:<pointer>"
// is produced only while the disc is written (an empty placeholder registered in the
// stream-to-node map); a path of the project names a file whose data is shared; anything
// else is read through a stream. A source that cannot be opened gives an empty file and
// reports -19 ("FileIO Error") with the source's path (or its locator text) as FILENAME and,
// when one is known, the Windows error as LASTERROR.
//
// DVD-video tagging is active only for the manager's integer option 6, 7, 9, 12, 14, 24 or
// 26: a top-level "VIDEO_TS" folder and the DVD-video files in it get 8-bit UDF names, and
// the IFO, VOB and BUP files in the root or in a top-level folder are registered with the
// volume's DVD-video folder layout.
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"

namespace orbx {

class CISODirectory;
class CISOVolumeBuilder;
class CStreamToNodeMap;
class IDataComponent;
class IFile;
class INode;
class IReadStreamLocatorMap;

// The builder's entry: a source without ':' that names a file or link of the project with
// a volume file already made shares that file's data; then MakeVolumeFile with the
// builder's fields. The new file with a reference, or null.
IFile* CreateVolumeFile(CISOVolumeBuilder* builder, IDataComponent* component, CISODirectory* directory,
                        IString* name, IString* source);

// The file named name in directory, made from source. constructionStatus makes the empty
// stream of an unopenable source, status opens the source and hears the -19 report.
// linkTarget's reference passes to the function. The new file with a reference, or null
// when the directory refuses it.
IFile* MakeVolumeFile(IManager* manager, IStatusDevice* constructionStatus, IStatusDevice* status,
                      CStreamToNodeMap* streamToNode, IReadStreamLocatorMap* locators, IString* baseDiscLocator,
                      CISODirectory* directory, IString* name, IString* source, IFile* linkTarget);

// The folder check: a directory directly under the root named "VIDEO_TS" (case-sensitive)
// gets name encoding 8, any other 16, and its files are checked again when it changes.
void CheckDVDVideoFolder(INode* node);
// The file check: registers a DVD-video file of the root or a top-level folder with the
// layout, and gives it encoding 8 inside a tagged folder, else 16.
void CheckDVDVideoFile(INode* node);
// Withdraws the file's registration from the layout before it leaves the volume.
void UncheckDVDVideoFile(INode* node);

} // namespace orbx
