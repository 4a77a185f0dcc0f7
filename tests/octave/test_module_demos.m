% Every module's help file has a %!demo block (Octave's demo NAME shows it),
% and each runs: with graphics off, every block of every module is run as
% demo runs it, but an error fails the test (demo itself only prints it).

%!test
%! mods = dir (fullfile (fileparts (fileparts (which ("nanomex_build"))), "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! visible = get (0, "defaultfigurevisible");
%! before = findall (0, "type", "figure");
%! unwind_protect
%!   set (0, "defaultfigurevisible", "off");
%!   for m = mods'
%!     name = m.name(1:end-4);
%!     [code, idx] = test (name, "grabdemo");
%!     assert (numel (idx) >= 2, [name ": no %!demo block in its help file"]);
%!     for k = 1:numel (idx) - 1
%!       eval (["function __demo__ ()\n" code(idx(k):idx(k+1)-1) "\nendfunction"]);
%!       try
%!         evalc ("__demo__ ();");
%!       catch err
%!         error ("%s demo %d: %s", name, k, err.message);
%!       end
%!       clear __demo__
%!     end
%!   end
%! unwind_protect_cleanup
%!   set (0, "defaultfigurevisible", visible);
%!   close (setdiff (findall (0, "type", "figure"), before));
%! end_unwind_protect
