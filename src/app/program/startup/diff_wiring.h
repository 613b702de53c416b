#pragma once

// The comparison widget's sides drawn by the code editor's own element,
// with its find and go-to-line bars.
namespace tolva::app {

void wireDiffEditor();

}  // namespace tolva::app
