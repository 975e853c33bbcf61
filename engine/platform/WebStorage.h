#pragma once

namespace lk {

// In a browser the save folder is a copy in memory of what the browser's IndexedDB holds; the page
// writes the copy back after every change (page/storage.js). Off the web there is nothing to do.
namespace WebStorage {

// Asks for the folder's changes to be written to the browser's storage now. The page counts the
// requests and the writes that finished, so a change is known to be kept only once it says so.
void Flush();

}  // namespace WebStorage

}  // namespace lk
