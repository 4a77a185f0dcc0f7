% Every module source in modules/ comes with the files that make a module
% of the toolbox, and the overview, toolbox/nanomex.m, lists every module
% of the source tree.
%
% The files of module NAME (modules/NAME.cpp) and where each is checked:
%   tests/cpp/test_NAME.cpp       here
%   tests/octave/test_NAME.m      here
%   toolbox/nanomex_selftest.m    here (an entry in the table of checks)
%   README.md                     here (a row in the table under "## Modules")
%   legacy/layout.txt             here (a line, with no hosts when it ships for none)
%   toolbox/nanomex.m             here (its line in the overview)
%   toolbox/NAME.m                test_help_convention.m
%   tests/calls.h                 tests/cpp/test_registry.cpp

%!function missing = missing_files (root, name)
%!  % what of the module NAME's files is missing, one text each
%!  missing = {};
%!  has_file = @(f) exist (fullfile (root, f), "file") == 2;
%!  for f = {["tests/cpp/test_" name ".cpp"], ["tests/octave/test_" name ".m"]}
%!    if (! has_file (f{1}))
%!      missing{end+1} = [f{1} " does not exist"];
%!    end
%!  end
%!  selftest = fileread (fullfile (root, "toolbox", "nanomex_selftest.m"));
%!  if (isempty (regexp (selftest, ['^\s*''' name ''',\s*@check_' name '\s*$'], "once", "lineanchors")))
%!    missing{end+1} = ["toolbox/nanomex_selftest.m has no entry '" name "', @check_" name " in its checks"];
%!  elseif (isempty (regexp (selftest, ['^function p = check_' name '\(\)'], "once", "lineanchors")))
%!    missing{end+1} = ["toolbox/nanomex_selftest.m has no function check_" name];
%!  end
%!  readme = fileread (fullfile (root, "README.md"));
%!  table = regexp (readme, '^## Modules\s*$(.*?)^## ', "tokens", "once", "lineanchors");
%!  if (isempty (table) || isempty (regexp (table{1}, ['^\| `' name '` \| \S'], "once", "lineanchors")))
%!    missing{end+1} = ["README.md has no row | `" name "` | ... | in the table under ""## Modules"""];
%!  end
%!  layout = fileread (fullfile (root, "legacy", "layout.txt"));
%!  if (isempty (regexp (layout, ['^' name '(\s|$)'], "once", "lineanchors")))
%!    missing{end+1} = ["legacy/layout.txt has no line for " name ...
%!                      " (its hosts, or none when it ships for no shipping host)"];
%!  end
%!  overview = fileread (fullfile (root, "toolbox", "nanomex.m"));
%!  if (isempty (regexp (overview, ['^%   ' name ' +- '], "once", "lineanchors")))
%!    missing{end+1} = ["toolbox/nanomex.m does not list " name " (a line %   " name "  - Summary.)"];
%!  end
%!endfunction

%!test
%! % each module's files are there
%! root = fileparts (fileparts (which ("nanomex_build")));
%! mods = dir (fullfile (root, "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! missing = {};
%! for m = mods'
%!   name = m.name(1:end-4);
%!   missing = [missing, cellfun(@(t) ["modules/" name ".cpp: " t], missing_files (root, name), ...
%!                               "UniformOutput", false)];
%! end
%! assert (isempty (missing), ["a module's files are missing:\n  " strjoin(missing, "\n  ")]);

%!test
%! % what the test reads is what the files hold: a module name that is none
%! % misses every file, and each file read has the entries of the modules
%! root = fileparts (fileparts (which ("nanomex_build")));
%! assert (numel (missing_files (root, "no_such_module")), 6);
%! assert (isempty (missing_files (root, "squash_interp")));

%!test
%! % each entry of the overview is the H1 line of a file in the toolbox
%! % folder, and help nanomex shows the overview
%! here = fileparts (which ("nanomex_build"));
%! s = fileread (fullfile (here, "nanomex.m"));
%! assert (! isempty (strfind (evalc ("help nanomex"), "nanomex_shard ")));
%! entries = regexp (s, '^%   (\w+) +- (.*?)\s*$', "tokens", "lineanchors");
%! assert (numel (entries) >= 20);
%! for e = entries
%!   [name, summary] = deal (e{1}{:});
%!   file = fullfile (here, [name ".m"]);
%!   assert (exist (file, "file") == 2, ["nanomex.m lists a missing file: " name]);
%!   h1 = strsplit (fileread (file), "\n"){1};
%!   assert (h1, ["%" upper(name) "  " summary]);
%! end
