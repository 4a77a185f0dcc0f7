% The Octave package: make-dist writes the tarball, pkg installs it into a
% temporary prefix (in a separate Octave, so this session's packages are
% untouched), and after pkg load every module works and shows its help.

%!test
%! here = fileparts (which ("nanomex_smoke_calls"));
%! root = fileparts (fileparts (here));
%! tmp = tempname (); mkdir (tmp);
%! unwind_protect
%!   [status, out] = system (sprintf ("sh '%s/tools/make-dist.sh' '%s'", root, tmp));
%!   assert (status, 0, out);
%!   tarball = strtrim (out);
%!   script = fullfile (tmp, "check.m");
%!   fid = fopen (script, "w");
%!   fprintf (fid, "pkg ('prefix', '%s', '%s');\n", fullfile (tmp, "p"), fullfile (tmp, "p"));
%!   fprintf (fid, "pkg ('local_list', '%s');\n", fullfile (tmp, "list"));
%!   fprintf (fid, "pkg ('install', '-nodeps', '%s');\n", tarball);
%!   fprintf (fid, "pkg load nanomex\n");
%!   fprintf (fid, "addpath ('%s', '%s');\n", here, fileparts (which ("nanomex_registry")));
%!   fprintf (fid, "archdir = fileparts (which ('squash_interp'));\n");
%!   fprintf (fid, "calls = nanomex_smoke_calls ();\n");
%!   fprintf (fid, "mods = dir (fullfile (archdir, '*.mex'));\n");
%!   fprintf (fid, "for m = mods', n = m.name(1:end-4);\n");
%!   fprintf (fid, "  assert (isfield (calls, n), '%%s has no call in the registry, tests/calls.h', n);\n");
%!   fprintf (fid, "  calls.(n) ();\n");
%!   fprintf (fid, "  assert (strcmp (fileparts (which (n)), archdir));\n");
%!   fprintf (fid, "  assert (! isempty (strfind (evalc (['help ' n]), 'Errors')));\n");
%!   fprintf (fid, "  printf ('ok %%s\\n', n); end\n");
%!   fprintf (fid, "assert (column_swap_fresh ([1 2], int32 ([2 2])), [2 1]);\n");
%!   fprintf (fid, "assert (exist (fullfile (fileparts (which ('nanomex_demo')), 'demo', 'demo_load.m'), 'file') == 2);\n");
%!   fprintf (fid, "printf ('ok companions\\n');\n");
%!   fprintf (fid, "assert (nanomex_selftest ());\n");   % what a user runs after pkg install
%!   fclose (fid);
%!   [status, out] = system (sprintf ("cd '%s' && octave-cli --no-gui --norc --quiet --no-history check.m 2>&1", tmp));
%!   assert (status, 0, out);
%!   assert (! isempty (strfind (out, "ok companions")), out);
%!   desc = fileread (fullfile (tmp, "p", ["nanomex-" strtrim(fileread (fullfile (root, "VERSION")))], "packinfo", "DESCRIPTION"));
%!   assert (! isempty (regexp (desc, '^Suggests: parallel\>', "once", "lineanchors")), desc);
%!   srcs = dir (fullfile (root, "modules", "*.cpp"));
%!   for s = srcs'
%!     assert (! isempty (strfind (out, ["ok " s.name(1:end-4)])), out);
%!   end
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (tmp, "s");
%! end_unwind_protect
