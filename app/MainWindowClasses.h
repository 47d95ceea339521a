#pragma once
// The main window's own classes in the interface resource: the page list's CustomCell, the
// ImageView preview (which becomes the application's mImageView) and the save-folder field,
// with the page list's data source and delegate and the split view's delegate connected to the
// application object. Every front end installs them once before the application object is
// made (tests too); a resource built without them has the plain platform objects.

void installMainWindowClasses();
