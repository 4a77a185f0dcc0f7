% Contents.m lists every module of the source tree.

%!test
%! % the toolbox's contents list every module
%! s = fileread (fullfile (fileparts (which ("nanomex_build")), "Contents.m"));
%! mods = dir (fullfile (fileparts (which ("nanomex_build")), "..", "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! for m = mods'
%!   assert (! isempty (regexp (s, ["\\<" m.name(1:end-4) "\\>"], "once")), m.name);
%! end

%!test
%! % each entry is the H1 line of a file in the toolbox folder
%! here = fileparts (which ("nanomex_build"));
%! s = fileread (fullfile (here, "Contents.m"));
%! entries = regexp (s, '^%   (\w+) +- (.*?)\s*$', "tokens", "lineanchors");
%! assert (numel (entries) >= 20);
%! for e = entries
%!   [name, summary] = deal (e{1}{:});
%!   file = fullfile (here, [name ".m"]);
%!   assert (exist (file, "file") == 2, ["Contents lists a missing file: " name]);
%!   h1 = strsplit (fileread (file), "\n"){1};
%!   assert (h1, ["%" upper(name) "  " summary]);
%! end
