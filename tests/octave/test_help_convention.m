% Every module's help file follows the toolbox's one convention: an H1 line
% "%NAME  Summary" of at most 76 characters, the sections users look for,
% every error identifier the module can raise, and a body that raises
% nanomex:notBuilt through the shared stub.

%!function reasons = module_reasons (src)
%!  % The reasons a module's argument checks can raise, from its source: the
%!  % checks it calls (each raises the reasons listed) and the reasons it
%!  % names itself. A check missing from the table fails the test, so a new
%!  % check has to be listed here and in the help files.
%!  raises = struct ("results", {{"nargout"}}, "arguments", {{"nargin"}}, ...
%!    "realDouble", {{"argClass", "argSize"}}, "int32", {{"argClass", "argSize"}}, ...
%!    "int32Setting", {{"argClass", "argSize"}}, "doubleSetting", {{"argClass", "argSize"}}, ...
%!    "atLeastElements", {{"argSize"}}, "rowsEqual", {{"argShape"}}, "columnsEqual", {{"argShape"}}, ...
%!    "atLeastRows", {{"argShape"}}, "atMostRows", {{"argShape"}}, "atLeastColumns", {{"argShape"}}, ...
%!    "atMostColumns", {{"argShape"}}, "classesFor", {{"argShape"}}, ...
%!    "labelsInRange", {{"labelRange"}}, "allInRange", {{"indexRange"}}, ...
%!    "writtenInPlace", {{"aliased"}}, "fail", {{}}, "wants", {{}}, "rows", {{}}, "columns", {{}}, ...
%!    "elements", {{}}, "arg", {{}}, "module", {{}}, ...
%!    "createDouble", {{}}, "createDoubleToFill", {{}});   % nanomex:outOfMemory, listed for all
%!  known = {"nargin", "nargout", "argClass", "argShape", "argSize", "labelRange", ...
%!           "indexRange", "setting", "cycle", "aliased"};
%!  reasons = {};
%!  calls = regexp (src, '\<g\.(\w+)\s*\(', "tokens");
%!  for c = calls
%!    m = c{1}{1};
%!    assert (isfield (raises, m), ["unknown check g." m " (add it to this table)"]);
%!    reasons = [reasons, raises.(m)];
%!  end
%!  quoted = regexp (src, '"(\w+)"', "tokens");
%!  for q = quoted
%!    if (any (strcmp (q{1}{1}, known))), reasons{end+1} = q{1}{1}; end
%!  end
%!  reasons = unique (reasons);

%!test
%! here = fileparts (which ("nanomex_build"));
%! root = fileparts (here);
%! mods = dir (fullfile (root, "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! geometry = fileread (fullfile (root, "core", "patch_geometry.h"));
%! for m = mods'
%!   name = m.name(1:end-4);
%!   file = fullfile (here, [name ".m"]);
%!   assert (exist (file, "file") == 2, ["no help file for " name]);
%!   text = fileread (file);
%!   lines = strsplit (text, "\n");
%!   h1 = lines{1};
%!   assert (strncmp (h1, ["%" upper(name) "  "], numel (name) + 3), ["H1 line of " name ": " h1]);
%!   assert (numel (h1) <= 76, ["H1 line of " name " longer than 76 characters"]);
%!   assert (h1(end) == ".", ["H1 line of " name " does not end a sentence"]);
%!   help = text(1:regexp (text, '^function', "once", "lineanchors") - 1);
%!   for section = {"Arguments", "Results", "In place", "Errors", "Example", "See also"}
%!     assert (! isempty (regexp (help, ['^%   ' section{1}], "once", "lineanchors")), ...
%!             [name ": no section " section{1}]);
%!   end
%!   src = fileread (fullfile (root, "modules", m.name));
%!   if (! isempty (strfind (src, "patch_geometry.h"))), src = [src geometry]; end
%!   for r = module_reasons (src)
%!     id = ["nanomex:" name ":" r{1}];
%!     assert (! isempty (strfind (help, id)), [name ": help does not list " id]);
%!   end
%!   for id = {"nanomex:outOfMemory", "nanomex:internal", "nanomex:notBuilt"}
%!     assert (! isempty (strfind (help, id{1})), [name ": help does not list " id{1}]);
%!   end
%!   assert (! isempty (regexp (text, ['^nanomex_not_built\(''' name '''\);'], "once", "lineanchors")), ...
%!           [name ": body does not call the shared stub"]);
%! end

%!test
%! % the stub tells a missing build from a shadowed one
%! here = fileparts (which ("nanomex_build"));
%! saved = path ();
%! unwind_protect
%!   mex = fileparts (which ("squash_interp"));
%!   rmpath (mex);
%!   addpath (mex);
%!   addpath (here);            % the toolbox folder now comes first
%!   err = expect_error ("nanomex:notBuilt", @() squash_interp (1));   % the shadowed module is not called
%!   assert (! isempty (strfind (err.message, "hides it")), err.message);
%!   assert (! isempty (strfind (err.message, mex)), err.message);
%!   rmpath (mex);
%!   err = expect_error ("nanomex:notBuilt", @() squash_interp (1));
%!   assert (! isempty (strfind (err.message, "not built")), err.message);
%! unwind_protect_cleanup
%!   path (saved);
%! end_unwind_protect
