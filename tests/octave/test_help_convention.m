% Every module's help file follows the toolbox's one convention: an H1 line
% "%NAME  Summary" of at most 76 characters, the sections users look for,
% every error identifier the module can raise, a See also pointer to the
% topic pages that state what modules share (help nanomex_errors, and help
% nanomex_in_place for a module that writes in place) instead of their
% text, and a body that raises nanomex:notBuilt through the shared stub.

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
%!    "atMostColumns", {{"argShape"}}, "allInRange", {{"indexRange"}}, ...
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

%!function src = with_headers (file, core)
%!  % A module's source followed by the core headers it includes, directly or
%!  % through one another, but gateway.h, whose checks count through their
%!  % calls: the checks a module shares with others live in those headers.
%!  src = fileread (file);
%!  seen = {"gateway.h"};
%!  todo = regexp (src, '#include "(\w+\.h)"', "tokens");
%!  while (! isempty (todo))
%!    h = todo{1}{1};
%!    todo(1) = [];
%!    if (any (strcmp (h, seen)) || ! exist (fullfile (core, h), "file")), continue; end
%!    seen{end+1} = h;
%!    text = fileread (fullfile (core, h));
%!    src = [src text];
%!    todo = [todo, regexp(text, '#include "(\w+\.h)"', "tokens")];
%!  end

%!test
%! here = fileparts (which ("nanomex_build"));
%! root = fileparts (here);
%! mods = dir (fullfile (root, "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! for m = mods'
%!   name = m.name(1:end-4);
%!   file = fullfile (here, [name ".m"]);
%!   assert (exist (file, "file") == 2, ["modules/" name ".cpp: toolbox/" name ".m does not exist (its help file)"]);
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
%!   src = with_headers (fullfile (root, "modules", m.name), fullfile (root, "core"));
%!   reasons = module_reasons (src);
%!   for r = reasons
%!     id = ["nanomex:" name ":" r{1}];
%!     assert (! isempty (strfind (help, id)), [name ": help does not list " id]);
%!   end
%!   see = regexp (help, '^%   See also (.*?)(^%\s*$|\z)', "tokens", "once", "lineanchors"){1};
%!   topics = {"NANOMEX_ERRORS", "Octave:bad-alloc"; "NANOMEX_IN_PLACE", "MathWorks documents"};
%!   for t = 1:(1 + any (strcmp (reasons, "aliased")))   % aliased: it writes in place
%!     assert (! isempty (regexp (see, ['\<' topics{t, 1} '\>'], "once")), ...
%!             [name ": See also does not name " topics{t, 1}]);
%!     assert (isempty (strfind (help, topics{t, 2})), ...
%!             [name ": help repeats the text of " lower(topics{t, 1}) " instead of pointing to it"]);
%!   end
%!   for id = {"nanomex:outOfMemory", "nanomex:internal", "nanomex:notBuilt"}
%!     assert (! isempty (strfind (help, id{1})), [name ": help does not list " id{1}]);
%!   end
%!   assert (! isempty (regexp (text, ['^nanomex_not_built\(''' name '''\);'], "once", "lineanchors")), ...
%!           [name ": body does not call the shared stub"]);
%! end

%!test
%! % the stub tells a missing build from a shadowed one and names the right
%! % folders: where the module is, where the help file that hides it is, and
%! % where nanomex_build is; run from the toolbox and from the copies of the
%! % help file and stub that the build puts beside the modules
%! here = fileparts (which ("nanomex_build"));
%! mex = fileparts (which ("squash_interp"));
%! saved = path ();
%! % the path less the module's and the toolbox's folders, however given
%! others = strsplit (saved, pathsep ());
%! others(cellfun (@(e) any (strcmp (canonicalize_file_name (e), {mex, here})), others)) = [];
%! copy = tempname ();
%! unwind_protect
%!   mkdir (fullfile (copy, "private"));
%!   copyfile (fullfile (mex, "squash_interp.m"), copy);
%!   copyfile (fullfile (mex, "private", "nanomex_not_built.m"), fullfile (copy, "private"));
%!   for helps = {here, copy}
%!     h = helps{1};
%!     path (strjoin (unique ([{h, mex, here}, others], "stable"), pathsep ()));   % the help file first
%!     err = expect_error ("nanomex:notBuilt", @() squash_interp (1));   % the shadowed module is not called
%!     named = regexp (err.message, ['^squash_interp: the compiled module is in (.+), but the help file ' ...
%!                                   'in (.+) comes before it on the path and hides it\..* addpath\(''(.+)''\)'], ...
%!                     "tokens", "once");
%!     assert (named(:)', {mex, h, mex}, err.message);
%!     rmpath (mex);
%!     err = expect_error ("nanomex:notBuilt", @() squash_interp (1));   % no module on the path
%!     named = regexp (err.message, '^squash_interp: the compiled module is not built .* run nanomex_build in (.+), then', ...
%!                     "tokens", "once");
%!     assert (named(:)', {here}, err.message);
%!   end
%!   path (strjoin ([{copy}, others], pathsep ()));   % neither the modules nor the toolbox
%!   expect_error ("nanomex:notBuilt", @() squash_interp (1), ...
%!                 "in MATLAB add the toolbox folder of the nanomex source tree to the path and run nanomex_build");
%! unwind_protect_cleanup
%!   path (saved);
%!   confirm_recursive_rmdir (false, "local");
%!   if (exist (copy, "dir")), rmdir (copy, "s"); end
%! end_unwind_protect

%!test
%! % the sharded calls' help files: the same H1 line and sections, and
%! % every identifier nanomex:FUNCTION:reason their code raises (the class,
%! % the call and their private helpers) listed in FUNCTION's help
%! here = fileparts (which ("nanomex_build"));
%! code = [glob(fullfile (here, "nanomex_shard*.m")); glob(fullfile (here, "private", "nanomex_shard*.m"))];
%! assert (numel (code) >= 5);
%! raised = {};
%! for k = 1:numel (code)
%!   raised = [raised, regexp(fileread (code{k}), 'nanomex:nanomex_shard(ed)?:\w+', "match")];
%! end
%! raised = unique (raised);
%! assert (numel (raised) >= 10);
%! for name = {"nanomex_shard", "nanomex_sharded"}
%!   text = fileread (fullfile (here, [name{1} ".m"]));
%!   h1 = strsplit (text, "\n"){1};
%!   assert (strncmp (h1, ["%" upper(name{1}) "  "], numel (name{1}) + 3), ["H1 line of " name{1} ": " h1]);
%!   assert (numel (h1) <= 76 && h1(end) == ".", ["H1 line of " name{1} ": " h1]);
%!   help = text(1:regexp (text, '^(function|classdef)', "once", "lineanchors") - 1);
%!   for section = {"Arguments", "Results", "In place", "Errors", "Example", "See also"}
%!     assert (! isempty (regexp (help, ['^%   ' section{1}], "once", "lineanchors")), ...
%!             [name{1} ": no section " section{1}]);
%!   end
%!   mine = raised(strncmp (raised, ["nanomex:" name{1} ":"], numel (name{1}) + 9));
%!   assert (! isempty (mine));
%!   for id = mine
%!     assert (! isempty (strfind (help, id{1})), [name{1} ": help does not list " id{1}]);
%!   end
%! end

%!function names = help_argument_names (help)
%!  % the names the Arguments section of a help text lists, in order: each
%!  % entry's leading NAME or NAME, NAME, ... at the entries' indentation
%!  section = regexp (help, '^%   Arguments[^\n]*\n(.*?)^%   [A-Z]', "tokens", "once", "lineanchors");
%!  names = {};
%!  if (isempty (section)), return; end
%!  for e = regexp (section{1}, '^%     ([A-Z][A-Z0-9_]*(?:, [A-Z][A-Z0-9_]*)*)(?=\s|$)', "tokens", "lineanchors")
%!    names = [names, strsplit(e{1}{1}, ", ")];
%!  end

%!test
%! % one name per argument: the names a module's errors give (its refusal of
%! % a call with no arguments lists them all) are its help's Arguments, in
%! % capitals and in order; so are nanomex_shard's per-sample arrays for
%! % each module in its table
%! here = fileparts (which ("nanomex_build"));
%! mods = dir (fullfile (fileparts (here), "modules", "*.cpp"));
%! for m = mods'
%!   name = m.name(1:end-4);
%!   err = expect_error (["nanomex:" name ":nargin"], @() feval (name));
%!   said = regexp (err.message, 'arguments? \(([^)]*)\)', "tokens", "once");
%!   assert (! isempty (said), [name ": no names in its nargin message: " err.message]);
%!   listed = help_argument_names (fileread (fullfile (here, [name ".m"])));
%!   assert (isequal (listed, upper (strsplit (said{1}, ", "))), ...
%!           [name ": the help's Arguments (" strjoin(listed, ", ") ") are not the names its errors give (" said{1} ")"]);
%! end
%! shard_help = fileread (fullfile (here, "nanomex_shard.m"));
%! err = expect_error ("nanomex:nanomex_shard:module", @() nanomex_shard ("no_such_module"));
%! sharded = strsplit (regexp (err.message, 'must name (.*)$', "tokens", "once"){1}, ", ");
%! assert (numel (sharded) >= 5, err.message);
%! for name = sharded
%!   err = expect_error ("nanomex:nanomex_shard:nargin", @() nanomex_shard (name{1}));
%!   said = regexp (err.message, 'arrays \(([^)]*)\)', "tokens", "once"){1};
%!   row = regexp (shard_help, ['^%     ' name{1} ' +([A-Z]\w*(?:, [A-Z]\w*)*)'], "tokens", "once", "lineanchors");
%!   assert (! isempty (row) && strcmp (row{1}, said), ...
%!           ["nanomex_shard: the help's DATA for " name{1} " is not what its error names (" said ")"]);
%! end
