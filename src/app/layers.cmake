# The application's layers (cmake/check_layers.cmake), lowest first: each may
# include the layers below it and the folders of its own layer, whose headers
# must not include each other in a ring. The root (the message catalog)
# serves every layer.
set(layer_prefix app)
set(layer_acyclic_headers ON)
set(rules
  "gen: ."
  # The records of the application and their vocabulary.
  "model/*: . model/*"
  # What the application does with them, headless.
  "services/*: . model/* services/*"
  # What a window shows and how it takes input.
  "ui/*: . model/* services/* ui/*"
  # The running program: it makes the records and joins the rest.
  "program: . model/* services/* ui/* program/*"
  "program/*: . model/* services/* ui/* program/*"
)
