% [octave, here, modules] = child_octave ()
% [status, text] = child_octave (code, folders...)
%
% A child Octave for the tests that need a process of their own: the
% program (octave-cli of this Octave), the toolbox folder and the modules'
% folder. With CODE (a char array, or a cell of lines), runs it as a
% script in a child Octave with the folders FOLDERS, then the modules and
% the toolbox, on its path, and returns the exit status and what it
% printed (stdout and stderr).
function [a, b, c] = child_octave (code, varargin)
  octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
  if (! exist (octave, "file")), octave = "octave-cli"; end
  here = fileparts (which ("nanomex_build"));
  modules = fileparts (which ("squash_interp"));
  if (nargin == 0)
    [a, b, c] = deal (octave, here, modules);
    return;
  end
  if (iscell (code)), code = strjoin (code, "\n"); end
  script = [tempname() ".m"];
  fid = fopen (script, "w");
  fprintf (fid, "addpath (%s);\n%s\n", strjoin (strcat ("'", [varargin, {modules, here}], "'"), ", "), code);
  fclose (fid);
  [a, b] = system (sprintf ("\"%s\" --no-gui --norc --quiet --no-history '%s' 2>&1", octave, script));
  unlink (script);
end
