/*
 * Wraps a CEasyHttpServer behind the interface, which spares callers its header.
 */
#include "app/editor_server.h"

#include <string>

#include "web/http_server.h"

std::unique_ptr<IEditorServer> MakeEditorServer() { return std::make_unique<EditorServerOf<CEasyHttpServer>>(); }
