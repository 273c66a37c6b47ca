#pragma once
// The stand-in CAD host, in folders from the bottom up; a folder includes only those below it.
//   base/       host services every folder stands on: result codes and buffers, the registry, reactors, the
//               command line's transcript, signals, the host's folders, transient graphics
//   db/         the drawing database: objects, entities, symbol tables, layouts and their plot settings
//   extents/    the extents of what the database holds, text layout shared with plots, what drawing costs
//   dxf/        the DXF reader (dxf_reader.h is its entry point, the rest is private to it)
//   documents/  open drawings and the document manager, what a document shows, typed input, finding files
//   commands/   the command stack and loop, the host's own commands, prompts, system variables, environment
//   plot/       plot services: devices and media, settings validators, plot styles, the publish engine, PLOT
//   runtime/    loading plug-in modules, and putting the whole host back as a fresh process has it
//   render/     draws a drawing's pages for the publish engine (a library of its own, over all of the above)
