# The editor library's include rules (cmake/check_layers.cmake). "vocabulary"
# is the headers the root editor.h includes (the record's vocabulary), which
# open a folder to the other top folders but never one of view/'s groups to
# another. The headers of the folders never include each other in a ring.
set(layer_prefix editor)
set(layer_acyclic_headers ON)
set(layer_vocabulary_header editor.h)
set(rules
  "document:"
  "syntax: document"
  "edit: . document syntax vocabulary"
  "find: . document syntax vocabulary"
  "diffview: . document syntax vocabulary"
  # view/ turns input into edits, so each of its folders may call the
  # operations of edit/. Its groups, lowest first; the root is the element,
  # which puts them together.
  "view/decorations: . document syntax edit vocabulary"
  "view/measure: . document syntax edit vocabulary view/decorations"
  "view/blocks: . document syntax edit vocabulary view view/decorations view/measure"
  "view/input: . document syntax edit vocabulary view/blocks view/measure"
  "view/overlays: . document syntax edit vocabulary"
  "view/paint: . document syntax edit vocabulary view/decorations view/measure view/blocks view/input view/overlays"
  "view: . document syntax edit vocabulary view/decorations view/measure view/blocks view/input view/overlays view/paint"
)
