#pragma once

namespace kestrova {

// Clears, at the start, what writes and downloads cut short (the program
// ended in the middle of one) left in the folders of the home that no store
// opened at the start clears by itself: the feed's header and sections, the
// advert images and their downloads, the smart-banner and beacon files, the
// contacts store, the advertising identifier, and the download folders of
// location installs. Only temporary files are taken (FileReplacement's
// names, a download folder nobody holds), and never one of a write under way
// in another instance of the program over the same home. Each folder is
// looked at once; no tree is walked.
//
// The stores that open at the start clear their own: the preferences
// (UserDefaults), the registry's files (ContactsDBController: the order of
// locations, the listing-id index, the caller-ID list, the default banners)
// and the picture store (ImageDiskStore, off the main thread).
class UnfinishedWritesSweep {
 public:
  // REQUIRES: the file locations point at the home to sweep.
  static void run();
};

}  // namespace kestrova
